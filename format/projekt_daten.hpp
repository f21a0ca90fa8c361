#pragma once
// project.json: the inspected pipe lines with their geometry, observations and video, and the
// manholes and building outlines around them. Only the keys the viewer reads; feature sections
// (storeys, measures, documents, photos, 3D buildings) stay with their features as raw JSON.
#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace rvformat {

using Position = std::array<double, 3>;  // metres: x east, y north, z up

struct Feststellung {
    double station = 0;                   // m along the inspection
    std::string code;                     // EN 13508-2, e.g. "BAB"
    std::string text;
    std::vector<double> uhr;              // clock hours; empty: the whole cross-section
    std::optional<std::string> klasse;    // "A", "B", "C"
    std::optional<std::string> foto;      // entry names
    std::optional<std::string> video;
    std::optional<std::string> videoOriginal;
    std::optional<std::string> xmlZeit;   // hh:mm:ss
    std::optional<double> xmlZeitSek;
    std::optional<double> wert1;          // mm; a numeric text counts as its number
    std::optional<std::string> kennzeichen;
};

struct Video {
    std::string pfad;
    std::optional<std::string> zuordnung;
    std::optional<std::string> quelleOriginal;
    std::optional<std::string> synchronisationStatus;  // "vorschlag_xml_zeit", "bestaetigt", …
    nlohmann::json synchronisation;                    // whole, for the time anchors
};

struct Abzweig {
    Position basis{};
    Position spitze{};
};

struct Leitung {
    std::string id;
    std::vector<Position> achse;
    std::optional<double> inspektionslaenge;
    std::optional<double> dn;  // mm
    std::optional<std::string> material;
    std::optional<std::string> fliessrichtung;  // "mit", "gegen", other: unknown
    std::optional<std::string> richtungQuelle;
    std::optional<std::string> richtungHinweis;
    std::vector<Feststellung> feststellungen;
    nlohmann::json wechsel;  // diameter and material changes, whole
    std::vector<Abzweig> abzweige;
    std::vector<Video> videos;  // only the first one is used
};

struct Schacht {
    std::string name;
    Position mitte{};
    double radius = 0;
    double sohle = 0;
};

struct Projektbeschreibung {
    std::optional<std::string> name;
    std::vector<Leitung> leitungen;
    std::vector<Schacht> schaechte;
    std::vector<std::vector<Position>> gebaeude;
    nlohmann::json roh;  // the whole object, for the feature sections
};

// Parses project.json. Not JSON: the parser's own message. Keys of the wrong type are taken as
// missing, so a project with an odd optional key still opens.
std::expected<Projektbeschreibung, std::string> lies_projekt(std::string_view json_text);

}  // namespace rvformat
