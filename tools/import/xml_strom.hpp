// Exchange files read as a stream of records: libxml2's SAX parser with the network, DTDs and
// entity declarations refused, bounded depth and text sizes, and one small element tree per
// record, handed over when its end tag has been read and dropped afterwards. A file of any
// size therefore costs the memory of its largest record, not of the whole document.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rvimport {

struct Element {
    std::string name;  // local name, without namespace prefix
    std::string text;  // the element's own text, whitespace-only text dropped
    long zeile = 0;
    std::vector<Element> kinder;

    // The first child of that name, or nullptr.
    const Element* kind(std::string_view n) const;
    // The trimmed text of the first child of that name; empty when there is none.
    std::string_view wert(std::string_view n) const;
    // The trimmed text of the element reached by the names in turn ("Kante/Profil/Profilhoehe").
    std::string_view pfad(std::string_view pfad) const;
    std::vector<const Element*> alle(std::string_view n) const;
};

struct Wurzel {
    std::string name;
    std::string namensraum;
    long zeile = 0;
};

struct Grenzen {
    int tiefe = 64;                      // elements nested deeper are refused
    std::size_t text = 1u << 20;         // bytes of text in one element
    std::size_t satz = 64u << 20;        // bytes of names and text in one record
};

// Whether the element at the end of `pfad` (local names, the root first) is a record.
using IstSatz = std::function<bool(const std::vector<std::string>& pfad)>;
// Gets each record; false ends the reading early (no error), an error text ends it with that text.
using Empfang = std::function<std::expected<bool, std::string>(Element&& satz)>;

// `name` is the file name for messages ("{name}: Zeile {n}: …").
std::expected<Wurzel, std::string> liesDatei(const std::filesystem::path& datei, const IstSatz& istSatz,
                                            const Empfang& empfang, Grenzen grenzen = {});
std::expected<Wurzel, std::string> liesSpeicher(std::string_view daten, std::string_view name,
                                               const IstSatz& istSatz, const Empfang& empfang,
                                               Grenzen grenzen = {});

std::string_view getrimmt(std::string_view s);

}  // namespace rvimport
