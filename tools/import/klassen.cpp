/*
 * Reduces up to four condition classes to one letter and names the scheme they follow; klasseAus
 * passes each class that is present through schwere and grades the largest severity.
 */
#include "klassen.hpp"

#include <algorithm>

namespace rvimport {

std::optional<int> schwere(Schema schema, int klasse) {
    if (klasse < 0 || klasse > 5) return std::nullopt;
    switch (schema) {
        case Schema::DwaM1493: return 5 - klasse;
        case Schema::Isybau: return klasse;
        case Schema::Keins: break;
    }
    return std::nullopt;
}

std::optional<std::string> klasseAus(const Zustandsklassen& k) {
    std::optional<int> schlimmste;
    for (const auto& wert : {k.gesamt, k.dichtheit, k.standsicherheit, k.betriebssicherheit}) {
        if (!wert) continue;
        auto s = schwere(k.schema, *wert);
        // Values outside 0 to 5 give no severity and are passed over. Under DWA-M 149-3, classes 4
        // and 1 become 1 and 4, so the result is "A".
        if (s) schlimmste = std::max(schlimmste.value_or(0), *s);
    }
    if (!schlimmste || *schlimmste == 0) return std::nullopt;
    if (*schlimmste >= 4) return "A";
    if (*schlimmste >= 2) return "B";
    return "C";
}

std::string schemaName(Schema schema) {
    switch (schema) {
        case Schema::DwaM1493: return "DWA-M 149-3";
        case Schema::Isybau: return "ISYBAU";
        case Schema::Keins: break;
    }
    return "";
}

}  // namespace rvimport
