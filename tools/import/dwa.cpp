// DWA-M 150 (04-2010 and later, type B): HG lines with their GO/GP geometry and HI
// inspections with HZ observations; KG manholes with KI inspections and KZ observations.
#include <algorithm>
#include <cctype>

#include "leser.hpp"
#include "zahl.hpp"

namespace rvimport {

// Files one class value by its form: "b" is trimmed and raised to "B" and goes to klasse, "3"
// becomes the overall class 3 under the given schema. Anything else, such as "7" or an empty
// field, leaves the observation as it was.
void setzeKlasse(Beobachtung& b, std::string_view wert, Schema schema) {
    std::string w(getrimmt(wert));
    for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (w == "A" || w == "B" || w == "C") {
        b.klasse = w;
        return;
    }
    if (w.size() == 1 && w[0] >= '0' && w[0] <= '5') {
        b.klassen.schema = schema;
        b.klassen.gesamt = w[0] - '0';
    }
}

// Finds the system by substring, so prefixes and separators do not matter: "ETRS89_UTM32" gives
// UTM with zone 32, "DE_GK3" gives GK with zone 3. Text with neither leaves system empty, which
// callers take as "not known yet".
Bezug bezugAus(std::string_view text) {
    std::string t(getrimmt(text));
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Bezug b;
    std::size_t utm = t.find("UTM");
    if (utm != std::string::npos) {
        b.system = "UTM";
        // When the text ends right after "UTM", substr yields an empty string and the zone stays
        // unset.
        if (auto z = zahl(t.substr(utm + 3, 2)); z && *z >= 1 && *z <= 60) b.zone = static_cast<int>(*z);
    } else if (t.find("GK") != std::string::npos) {
        b.system = "GK";
        if (auto z = zahl(t.substr(t.size() - 1)); z && t.size() > 2) b.zone = static_cast<int>(*z);
    }
    return b;
}

namespace {

std::string s(std::string_view v) { return std::string(v); }

// GP003/GP004 easting and northing; GP005/GP006 where a file writes them there instead.
std::optional<Punkt> punkt(const Element& gp) {
    auto x = zahl(gp.wert("GP003"));
    auto y = zahl(gp.wert("GP004"));
    // Both coordinates are replaced together, so an easting from one pair is not combined with a
    // northing from the other.
    if (!x || !y) {
        x = zahl(gp.wert("GP005"));
        y = zahl(gp.wert("GP006"));
    }
    if (!x || !y) return std::nullopt;
    Punkt p{*x, *y, zahl(gp.wert("GP007"))};
    return p;
}

// I, D and O mean with the line from its upper to its lower node, G and U against it; other codes
// stay Unbekannt.
Richtung richtungAus(std::string_view code) {
    std::string c(getrimmt(code));
    if (c == "I" || c == "D" || c == "O") return Richtung::Mit;
    if (c == "G" || c == "U") return Richtung::Gegen;
    return Richtung::Unbekannt;
}

// HZ and KZ share their field numbers: 001 position, 002 code, 014/015 characterisations,
// 003/004 quantities, 005 continuous defect, 006/007 clock, 008 video counter, 009 photo,
// 010 text, 011 damage class, 206/207/208 the condition classes of tightness, stability and
// operational safety after DWA-M 149-3.
std::optional<Beobachtung> beobachtung(const Element& z, std::string_view p, Bestand& b, const std::string& wo) {
    // Builds the field name from the prefix: "HZ" and "002" give HZ002, "KZ" gives KZ002, so one
    // function serves lines and manholes.
    auto feld = [&](const char* nr) { return z.wert(s(p) + nr); };
    Beobachtung o;
    o.zeile = z.zeile;
    auto station = zahl(feld("001"));
    o.code = s(feld("002"));
    // Without a position the observation cannot be placed, so it is dropped and reported. The code
    // is read before this test so that the message can name it.
    if (!station) {
        lasseAus(b, wo + ": Feststellung " + (o.code.empty() ? "ohne Code" : o.code) + " (Zeile " +
                             std::to_string(z.zeile) + ") übersprungen – Station fehlt");
        return std::nullopt;
    }
    o.station = *station;
    o.char1 = s(feld("014"));
    o.char2 = s(feld("015"));
    o.quant1 = s(feld("003"));
    o.quant2 = s(feld("004"));
    o.streckenschaden = s(feld("005"));
    o.uhrVon = uhrzeit(feld("006"));
    o.uhrBis = uhrzeit(feld("007"));
    o.zeit = s(feld("008"));
    // The counter is marked as a running time here, whereas the ISYBAU reader marks its values as
    // timecodes; later steps need the difference.
    if (!o.zeit.empty()) o.zeitArt = ZeitArt::Dauer;
    o.foto = s(feld("009"));
    o.text = s(feld("010"));
    setzeKlasse(o, feld("011"), Schema::DwaM1493);
    auto ziel = [&](const char* nr) -> std::optional<int> {
        auto k = zahl(feld(nr));
        // Accepts whole classes from 0 to 5: "3" gives 3, while "2.5" and "7" give nothing. The
        // range is tested before the cast, so a huge number is not converted to int.
        if (!k || *k < 0 || *k > 5 || *k != static_cast<int>(*k)) return std::nullopt;
        return static_cast<int>(*k);
    };
    o.klassen.dichtheit = ziel("206");
    o.klassen.standsicherheit = ziel("207");
    o.klassen.betriebssicherheit = ziel("208");
    // The schema is set when at least one goal has a class; otherwise the value left by
    // setzeKlasse stands.
    if (o.klassen.dichtheit || o.klassen.standsicherheit || o.klassen.betriebssicherheit)
        o.klassen.schema = Schema::DwaM1493;
    return o;
}

// Stores one HG as a Haltung and each HI below it as an Inspektion of its own, tied to the line by
// name.
void leitung(const Element& hg, Bestand& b, const std::string& datei) {
    Haltung h;
    h.datei = datei;
    h.zeile = hg.zeile;
    h.oben = s(hg.wert("HG003"));
    h.unten = s(hg.wert("HG004"));
    h.name = s(hg.wert("HG001"));
    // Nodes "S1" and "S2" give the name "S1-S2"; with one node missing the line is dropped below.
    if (h.name.empty() && !h.oben.empty() && !h.unten.empty()) h.name = h.oben + "-" + h.unten;
    if (h.name.empty()) {
        lasseAus(b, datei + ": Leitung in Zeile " + std::to_string(hg.zeile) + " übersprungen – ohne Namen (HG001)");
        return;
    }
    h.material = s(hg.wert("HG304"));
    h.dn = zahl(hg.wert("HG307"));
    if (!h.dn) h.dn = zahl(hg.wert("HG306"));
    h.laenge = zahl(hg.wert("HG310"));
    // Points of all GO blocks go into one list in file order. The reference system comes from the
    // first GP that names a known one; since b is shared by all files of a run, later records do
    // not replace it.
    for (const Element* go : hg.alle("GO"))
        for (const Element* gp : go->alle("GP")) {
            if (auto p = punkt(*gp)) h.punkte.push_back(*p);
            if (b.bezug.system.empty()) b.bezug = bezugAus(gp->wert("GP002"));
        }
    for (const Element* hi : hg.alle("HI")) {
        Inspektion i;
        i.datei = datei;
        i.zeile = hi->zeile;
        i.leitung = h.name;
        i.oben = h.oben;
        i.unten = h.unten;
        i.richtung = richtungAus(hi->wert("HI101"));
        i.richtungQuelle = "DWA-M 150, Feld HI101";
        i.datum = isoDatum(hi->wert("HI104"));
        i.video = s(hi->wert("HI116"));
        // The inspection takes its nodes, size and material from the line, as they are read from
        // the HG record here.
        i.dn = h.dn;
        i.material = h.material;
        for (const Element* hz : hi->alle("HZ"))
            if (auto o = beobachtung(*hz, "HZ", b, "Leitung " + h.name)) {
                i.beobachtungen.push_back(std::move(*o));
                ++b.feststellungen;
            }
        b.inspektionen.push_back(std::move(i));
    }
    // Moved last, because the loop above still copies name, nodes and material from h.
    b.haltungen.push_back(std::move(h));
}

void schacht(const Element& kg, Bestand& b, const std::string& datei) {
    Schacht k;
    k.datei = datei;
    k.zeile = kg.zeile;
    k.name = s(kg.wert("KG001"));
    if (k.name.empty()) {
        lasseAus(b, datei + ": Schacht in Zeile " + std::to_string(kg.zeile) + " übersprungen – ohne Namen (KG001)");
        return;
    }
    k.tiefe = zahl(kg.wert("KG211"));
    // the inner size: centimetres as the examples write it, millimetres from 300 on
    if (auto d = zahl(kg.wert("KG308")); d && *d > 0) k.durchmesser = *d >= 300 ? *d / 1000 : *d / 100;
    // Takes the first GO, but a GO marked "D" replaces it; with several marked "D" the last one
    // counts.
    const Element* deckel = nullptr;
    for (const Element* go : kg.alle("GO"))
        if (!deckel || go->wert("GO002") == "D") deckel = go;
    if (deckel)
        for (const Element* gp : deckel->alle("GP")) {
            if (b.bezug.system.empty()) b.bezug = bezugAus(gp->wert("GP002"));
            // The first GP with both coordinates becomes the cover, and GPs before it that lack
            // one are passed over.
            if (auto p = punkt(*gp)) {
                k.deckel = p;
                break;
            }
        }
    // A cover at 52.30 and a depth of 2.30 give an invert of 50.00; without either value it stays
    // empty.
    if (k.deckel && k.deckel->z && k.tiefe) k.sohle = *k.deckel->z - *k.tiefe;
    for (const Element* ki : kg.alle("KI")) {
        Schachtinspektion si;
        si.schacht = k.name;
        si.datum = isoDatum(ki->wert("KI104"));
        si.datei = datei;
        si.zeile = ki->zeile;
        for (const Element* kz : ki->alle("KZ"))
            if (auto o = beobachtung(*kz, "KZ", b, "Schacht " + k.name)) {
                si.beobachtungen.push_back(std::move(*o));
                ++b.feststellungen;
            }
        b.schachtinspektionen.push_back(std::move(si));
    }
    b.schaechte.push_back(std::move(k));
}

}  // namespace

// The returned callbacks hold b by reference, so the Bestand must outlive the Leser; the file name
// is copied into them.
Leser dwaLeser(Bestand& b, std::string datei) {
    Leser l;
    l.istSatz = [](const std::vector<std::string>& p) {
        return p.size() == 2 && p[0] == "DATA" && (p[1] == "HG" || p[1] == "KG");
    };
    l.satz = [&b, datei](Element&& e) -> std::expected<bool, std::string> {
        // istSatz lets through HG and KG, so whatever is not HG is a manhole.
        if (e.name == "HG") leitung(e, b, datei);
        else schacht(e, b, datei);
        // Tested after each record, so that the limit takes effect while the file is being read.
        return imRahmen(b);
    };
    return l;
}

}  // namespace rvimport
