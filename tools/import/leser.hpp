// The readers: one per format and version, each a rule for which elements are records and
// what a record adds to the Bestand. All of them fill the one record model (modell.hpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "modell.hpp"
#include "xml_strom.hpp"

namespace rvimport {

struct Leser {
    IstSatz istSatz;
    Empfang satz;
};

Leser dwaLeser(Bestand& bestand, std::string datei);

// What the ISYBAU versions differ in; the walk over their records is the same.
struct IsybauFassung {
    std::string_view jahr;
    bool bezugImSatz;                         // master data state their reference system (CRSLage)
    std::vector<std::string_view> fotoFelder;  // where a condition record names its photo
    std::vector<std::string_view> zeitFelder;  // where it gives the video counter
};

extern const IsybauFassung ISYBAU_2006;
extern const IsybauFassung ISYBAU_2013;
extern const IsybauFassung ISYBAU_2017;

Leser isybauLeser(Bestand& bestand, const IsybauFassung& fassung, std::string datei);

// After each record: refuses a file whose records would take far more memory than any export
// (a file of millions of tiny records is an attack, not an inspection).
std::expected<bool, std::string> imRahmen(const Bestand& bestand);

// A record left out, with the reason; only the first 1,000 reasons are kept.
void lasseAus(Bestand& bestand, std::string grund);

// Shared by the readers: a class letter or number as written, into the observation.
void setzeKlasse(Beobachtung& b, std::string_view wert, Schema schema);
// A reference system as ISYBAU's CRSLage or DWA's GP002 writes it ("ETRS89_UTM32", "GK").
Bezug bezugAus(std::string_view text);

}  // namespace rvimport
