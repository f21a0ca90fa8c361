// One record model for every exchange format: what the readers take from a file, before it
// becomes project.json. Texts are UTF-8 and as written in the file; numbers are parsed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace rvimport {

struct Punkt {
    double x = 0;  // Rechtswert
    double y = 0;  // Hochwert
    std::optional<double> z;
};

enum class Richtung { Unbekannt, Mit, Gegen };

// Condition classes 0 to 5 and the scheme they follow; the schemes count in opposite
// directions (DWA-M 149-3: 0 is the worst, ISYBAU: 5 is the worst).
enum class Schema { Keins, DwaM1493, Isybau };

struct Zustandsklassen {
    Schema schema = Schema::Keins;
    std::optional<int> gesamt;  // one class for the observation as a whole
    std::optional<int> dichtheit;
    std::optional<int> standsicherheit;
    std::optional<int> betriebssicherheit;
};

// How the video counter of an observation is written.
enum class ZeitArt { Keine, Dauer /* "0:01:02" */, Timecode /* "hhmmssff" */ };

struct Beobachtung {
    double station = 0;  // metres along the inspection; for a manhole the depth below the cover
    std::string code;
    std::string char1, char2;
    std::string quant1, quant2;
    std::string streckenschaden;
    std::optional<int> uhrVon, uhrBis;
    std::string zeit;
    ZeitArt zeitArt = ZeitArt::Keine;
    std::string foto;
    std::string text;       // the observation in words, when the file has it
    std::string kommentar;  // a remark beside the coded observation
    std::string klasse;     // a damage class letter as written (DWA-M 150 HZ011)
    Zustandsklassen klassen;
    long zeile = 0;
};

struct Inspektion {
    std::string leitung;          // name of the inspected line
    std::string oben, unten;      // its manholes at the upper and lower end (flow direction)
    Richtung richtung = Richtung::Unbekannt;
    std::string richtungQuelle;   // field the direction was read from
    std::optional<double> laenge;
    std::string datum;            // ISO 8601
    std::string video;            // file name of the inspection video as written
    std::optional<double> dn;
    std::string material;
    std::vector<Beobachtung> beobachtungen;
    std::string datei;
    long zeile = 0;
};

struct Haltung {
    std::string name;
    std::string oben, unten;
    std::vector<Punkt> punkte;  // the axis in flow direction, pipe invert heights
    std::optional<double> dn, laenge;
    std::string material;
    std::optional<double> sohleOben, sohleUnten;
    std::string datei;
    long zeile = 0;
};

struct Schacht {
    std::string name;
    std::optional<Punkt> deckel;
    std::optional<double> sohle;
    std::optional<double> tiefe;
    std::optional<double> durchmesser;  // m
    std::string datei;
    long zeile = 0;
};

struct Schachtinspektion {
    std::string schacht;
    std::string datum;
    std::vector<Beobachtung> beobachtungen;
    std::string datei;
    long zeile = 0;
};

// A planned or executed rehabilitation measure of a line (ISYBAU master data, Sanierung).
struct Massnahme {
    std::string leitung;
    std::string bezeichnung;  // BezeichnungMassnahme
    std::string verfahren;    // Verfahrensbezeichnung, as written
    std::string umfang;       // Sanierungsumfang
    std::string kommentar;
    std::string beginn;       // Ausfuehrungsbeginn, ISO 8601
    std::optional<double> von, bis;
    Richtung richtung = Richtung::Unbekannt;  // which way its stations count (Dokumentationsrichtung)
    long zeile = 0;
};

// A document that ISYBAU master data ties to a line or a manhole (Dokumente/Dokument).
struct Dokumentbezug {
    std::string datei;  // Dateiname as written
    std::string titel;  // Dokumentname
    std::string leitung, schacht;
};

// An ISYBAU film: which objects it shows and how its timecode maps to its frames.
struct Film {
    std::string name;
    double fps = 25;
    std::optional<long long> tcFrame, videoFrame;  // one pair of the offsets
    std::vector<std::string> objekte;
};

struct Bezug {
    std::string system;  // "GK" (Gauß-Krüger) or "UTM"; empty: not stated
    std::optional<int> zone;
};

struct Bestand {
    std::vector<std::string> formate;  // one per file read: "DWA-M 150 (04-2010)"
    Bezug bezug;
    std::vector<Haltung> haltungen;
    std::vector<Schacht> schaechte;
    std::vector<Inspektion> inspektionen;
    std::vector<Schachtinspektion> schachtinspektionen;
    std::vector<Film> filme;
    std::vector<Massnahme> massnahmen;
    std::vector<Dokumentbezug> dokumente;
    std::vector<std::string> hinweise;  // the first 1,000 of them
    std::size_t uebersprungen = 0;      // all records left out by the readers
    std::size_t feststellungen = 0;     // read so far, of lines and manholes  // records a reader left out, with the reason
};

}  // namespace rvimport
