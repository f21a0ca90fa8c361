/*
 * Turns a coded observation into one line of German text: the name from a fixed table, the code
 * with its characterisations in brackets, then the quantities. The table entry supplies both name
 * and unit, so a code without an entry gets a generic word and a quantity without a unit.
 */
#include "texte.hpp"

#include <string_view>

namespace rvimport {
namespace {

struct Hauptkode {
    std::string_view code;
    std::string_view name;
    std::string_view einheit;  // of the first quantity
};

// Pipe codes; a manhole code (D…) takes the name of its pipe code (B…) where there is one.
constexpr Hauptkode KODES[] = {
    {"AEC", "Profiländerung", "mm"},
    {"AED", "Materialänderung", ""},
    {"BAA", "Verformung", "%"},
    {"BAB", "Rissbildung", "mm"},
    {"BAC", "Rohrbruch/Einsturz", ""},
    {"BAD", "Defektes Mauerwerk", ""},
    {"BAE", "Fehlender Mörtel", "mm"},
    {"BAF", "Oberflächenschaden", ""},
    {"BAG", "Einragender Anschluss", "mm"},
    {"BAH", "Schadhafter Anschluss", ""},
    {"BAI", "Einragendes Dichtungsmaterial", "%"},
    {"BAJ", "Verschobene Verbindung", "mm"},
    {"BAK", "Innenauskleidung schadhaft", ""},
    {"BAL", "Schadhafte Reparatur", ""},
    {"BAM", "Schadhafte Schweißnaht", ""},
    {"BAN", "Poröses Rohr", ""},
    {"BAO", "Boden sichtbar", ""},
    {"BAP", "Hohlraum sichtbar", ""},
    {"BBA", "Wurzeln", "%"},
    {"BBB", "Anhaftende Stoffe", "%"},
    {"BBC", "Ablagerungen", "%"},
    {"BBD", "Eindringen von Bodenmaterial", "%"},
    {"BBE", "Andere Hindernisse", "%"},
    {"BBF", "Infiltration", ""},
    {"BBG", "Exfiltration", ""},
    {"BBH", "Ungeziefer", ""},
    {"BCA", "Anschluss", "mm"},
    {"BCB", "Punktuelle Reparatur", ""},
    {"BCC", "Krümmung der Leitung", "°"},
    {"BCD", "Inspektionsbeginn", ""},
    {"BCE", "Inspektionsende", ""},
    {"BDA", "Allgemeinzustand (Foto)", ""},
    {"BDB", "Allgemeine Anmerkung", ""},
    {"BDC", "Inspektion abgebrochen", ""},
    {"BDD", "Wasserspiegel", "%"},
    {"BDE", "Zufluss aus Anschluss", ""},
    {"BDF", "Gefährliche Atmosphäre", ""},
    {"BDG", "Keine Sicht", ""},
    {"DCG", "Anschlussleitung", "mm"},
    {"DDB", "Schachtbereich (Anfang/Ende)", ""},
};

// Exact entries win, so DCG and DDB keep their own names. Other three-character codes starting
// with D are tried again with B in front: DAB becomes BAB, "Rissbildung". The result is null when
// neither form is listed, and otherwise points into the constant table.
const Hauptkode* finde(std::string_view code) {
    for (const Hauptkode& k : KODES)
        if (k.code == code) return &k;
    if (code.size() == 3 && code[0] == 'D') {
        std::string rohr = "B" + std::string(code.substr(1));
        for (const Hauptkode& k : KODES)
            if (k.code == rohr) return &k;
    }
    return nullptr;
}

}  // namespace

// Empty fields leave no gap in the text. Code BAB with characterisations "B" and "A" and first
// quantity "3" gives "Rissbildung (BAB B A), 3 mm".
std::string feststellungsText(const Beobachtung& b) {
    const Hauptkode* k = finde(b.code);
    std::string t = k ? std::string(k->name) : "Feststellung " + b.code;
    std::string kennung = b.code;
    for (const std::string* c : {&b.char1, &b.char2})
        if (!c->empty()) kennung += " " + *c;
    t += " (" + kennung + ")";
    if (b.code == "AED" && !b.char1.empty()) t += ", Werkstoff, " + b.char1;
    if (!b.quant1.empty()) {
        t += ", " + b.quant1;
        // Percent and degree signs follow the number directly, other units after a space: "20%"
        // but "3 mm".
        if (k && !k->einheit.empty()) t += std::string(k->einheit == "%" || k->einheit == "°" ? "" : " ") + std::string(k->einheit);
    }
    // The table knows the unit of the first quantity only, so the second is written bare.
    if (!b.quant2.empty()) t += " / " + b.quant2;
    return t;
}

}  // namespace rvimport
