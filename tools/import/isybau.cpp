// ISYBAU XML, the walk shared by its versions: master data (AbwassertechnischeAnlage with
// Kante or Knoten and their Geometrie), condition data (InspizierteAbwassertechnischeAnlage
// with OptischeInspektion, Rohrleitung/RZustand and Knoten/KZustand, classified per protection
// goal) and films. Master and condition data may come in separate files; they are joined later
// by Objektbezeichnung.
#include "leser.hpp"
#include "zahl.hpp"

namespace rvimport {
namespace {

std::string s(std::string_view v) { return std::string(v); }

// A height of exactly 0 stands for "not measured" in the exports seen in practice.
std::optional<double> hoehe(std::string_view text) {
    auto h = zahl(text);
    if (h && *h == 0) return std::nullopt;
    return h;
}

// A point needs both coordinates; a missing height leaves z empty and the point is still used.
std::optional<Punkt> punkt(const Element& e) {
    auto x = zahl(e.wert("Rechtswert"));
    auto y = zahl(e.wert("Hochwert"));
    if (!x || !y) return std::nullopt;
    return Punkt{*x, *y, hoehe(e.wert("Punkthoehe"))};
}

// Notes the documents named in one record, with the flag choosing whether they belong to a line or
// a manhole. Entries without a file name are dropped, since there would be nothing to look for in
// the media.
void merkeDokumente(const Element& anlage, Bestand& b, bool leitung) {
    if (const Element* doks = anlage.kind("Dokumente"))
        for (const Element* d : doks->alle("Dokument")) {
            Dokumentbezug bezug;
            bezug.datei = s(d->wert("Dateiname"));
            bezug.titel = s(d->wert("Dokumentname"));
            (leitung ? bezug.leitung : bezug.schacht) = s(anlage.wert("Objektbezeichnung"));
            if (!bezug.datei.empty()) b.dokumente.push_back(std::move(bezug));
        }
}

// Takes the reference system from the record where the version keeps it there. The first one
// recognised stays for the whole Bestand; text that bezugAus does not know leaves system empty, so
// the next record gets its turn.
void merkeBezug(const Element& anlage, Bestand& b, const IsybauFassung& f) {
    if (!f.bezugImSatz || !b.bezug.system.empty()) return;
    if (auto crs = anlage.pfad("Geometrie/CRSLage"); !crs.empty()) b.bezug = bezugAus(crs);
}

// Turns one master record into a Haltung with its axis points, documents and rehabilitation
// measures. The inspections come from inspiziert and are not linked here.
void kante(const Element& a, Bestand& b, const IsybauFassung& f, const std::string& datei) {
    const Element* k = a.kind("Kante");
    Haltung h;
    h.datei = datei;
    h.zeile = a.zeile;
    h.name = s(a.wert("Objektbezeichnung"));
    // A record chosen by its Objektart may lack the Kante block; the line is then kept with its
    // name and whatever geometry it has.
    if (k) {
        h.oben = s(k->wert("KnotenZulauf"));
        h.unten = s(k->wert("KnotenAblauf"));
        h.sohleOben = hoehe(k->wert("SohlhoeheZulauf"));
        h.sohleUnten = hoehe(k->wert("SohlhoeheAblauf"));
        h.laenge = zahl(k->wert("Laenge"));
        h.material = s(k->wert("Material"));
        // The profile width serves as nominal size, and the height steps in when no width is
        // readable.
        h.dn = zahl(k->pfad("Profil/Profilbreite"));
        if (!h.dn) h.dn = zahl(k->pfad("Profil/Profilhoehe"));
    }
    // If one level of this nesting is missing, punkte stays empty and the line is still stored.
    if (const Element* g = a.kind("Geometrie"))
        if (const Element* d = g->kind("Geometriedaten"))
            if (const Element* ks = d->kind("Kanten"))
                for (const Element* seg : ks->alle("Kante")) {
                    const Element* start = seg->kind("Start");
                    const Element* ende = seg->kind("Ende");
                    auto p0 = start ? punkt(*start) : std::nullopt;
                    auto p1 = ende ? punkt(*ende) : std::nullopt;
                    // Neighbouring segments repeat their shared point. (0,0)-(10,0) and
                    // (10,0)-(20,0) give three points, not four, because the second start equals
                    // the last point. x and y are compared exactly and the height is ignored, so
                    // the height of the earlier point is kept.
                    if (p0 && (h.punkte.empty() || h.punkte.back().x != p0->x || h.punkte.back().y != p0->y))
                        h.punkte.push_back(*p0);
                    if (p1) h.punkte.push_back(*p1);
                }
    merkeBezug(a, b, f);
    merkeDokumente(a, b, true);
    // Measures are tied to the line by name and collected in a list of their own. This has to
    // happen before h is moved at the end.
    if (const Element* san = a.kind("Sanierung"))
        for (const Element* m : san->alle("Massnahme")) {
            Massnahme mn;
            mn.leitung = h.name;
            mn.zeile = m->zeile;
            mn.bezeichnung = s(m->wert("BezeichnungMassnahme"));
            mn.verfahren = s(m->wert("Verfahrensbezeichnung"));
            mn.umfang = s(m->wert("Sanierungsumfang"));
            mn.kommentar = s(m->wert("Kommentar"));
            mn.beginn = isoDatum(m->wert("Ausfuehrungsbeginn"));
            if (const Element* lage = m->kind("Lagedaten")) {
                mn.von = zahl(lage->wert("StationierungAnfang"));
                mn.bis = zahl(lage->wert("StationierungEnde"));
                std::string_view r = lage->wert("Dokumentationsrichtung");
                // "O" counts from the upper node and "U" from the lower one, so von and bis can be
                // read the right way round; anything else stays Unbekannt.
                mn.richtung = r == "O" ? Richtung::Mit : r == "U" ? Richtung::Gegen : Richtung::Unbekannt;
            }
            b.massnahmen.push_back(std::move(mn));
        }
    b.haltungen.push_back(std::move(h));
}

// Builds a Schacht from one master record and fills in whichever of cover height, invert and depth
// can be derived from the other two.
void knoten(const Element& a, Bestand& b, const IsybauFassung& f, const std::string& datei) {
    Schacht k;
    k.datei = datei;
    k.zeile = a.zeile;
    k.name = s(a.wert("Objektbezeichnung"));
    if (const Element* sch = a.kind("Knoten")) {
        if (const Element* schacht = sch->kind("Schacht")) {
            // Accepts depths above 0 and up to 30; other values are treated as not given, so they
            // do not spoil the heights derived below.
            if (auto t = zahl(schacht->wert("Schachttiefe")); t && *t > 0 && *t <= 30) k.tiefe = t;
            // Tries the three places in this order and takes the first length above 0 and below
            // 10. A value such as 1000 is passed over and the next place is tried.
            for (std::string_view weg : {"Unterteil/LaengeUnterteil", "UntereSchachtzone/LaengeUnten", "Aufbau/LaengeAufbau"})
                if (auto d = zahl(schacht->pfad(weg)); d && *d > 0 && *d < 10) {
                    k.durchmesser = d;
                    break;
                }
        }
    }
    std::optional<Punkt> sohle;
    if (const Element* g = a.kind("Geometrie"))
        if (const Element* d = g->kind("Geometriedaten"))
            if (const Element* kn = d->kind("Knoten"))
                for (const Element* p : kn->alle("Punkt")) {
                    std::string_view art = p->wert("PunktattributAbwasser");
                    auto pt = punkt(*p);
                    if (!pt) continue;
                    // DMP marks the cover and SMP the invert, and the first usable point of each
                    // counts. A point without an attribute serves as cover while none is set.
                    if (art == "DMP" && !k.deckel) k.deckel = pt;
                    else if (art == "SMP" && !sohle) sohle = pt;
                    else if (!k.deckel && art.empty()) k.deckel = pt;
                }
    // The measured invert is stored first, so that the derivation from the cover further down does
    // not replace it.
    if (sohle && sohle->z) k.sohle = sohle->z;
    // With an invert point alone, its position is used for the cover too. An invert at 48.00 and a
    // depth of 2.50 put the cover at 50.50; without a depth the cover has no height.
    if (!k.deckel && sohle) {
        k.deckel = Punkt{sohle->x, sohle->y, std::nullopt};
        if (sohle->z && k.tiefe) k.deckel->z = *sohle->z + *k.tiefe;
    }
    // The opposite case: a cover at 50.50 and a depth of 2.50 give an invert of 48.00.
    if (k.deckel && k.deckel->z && !k.sohle && k.tiefe) k.sohle = *k.deckel->z - *k.tiefe;
    merkeBezug(a, b, f);
    merkeDokumente(a, b, false);
    b.schaechte.push_back(std::move(k));
}

// The class of one protection goal: final before preliminary, set by hand before computed.
std::optional<int> zielKlasse(const Element* ziel, char buchstabe) {
    if (!ziel) return std::nullopt;
    // For the letter D the fields are SKDeManu, SKDeAuto, SKDvManu and SKDvAuto, tried in this
    // order. A missing value or one outside 0 to 5 does not end the search, so a preliminary class
    // can still be used.
    for (const char* art : {"eManu", "eAuto", "vManu", "vAuto"}) {
        std::string feld = std::string("SK") + buchstabe + art;
        if (auto k = zahl(ziel->wert(feld)); k && *k >= 0 && *k <= 5) return static_cast<int>(*k);
    }
    return std::nullopt;
}

std::optional<Beobachtung> zustand(const Element& z, bool schacht, Bestand& b, const IsybauFassung& f,
                                   const std::string& wo) {
    Beobachtung o;
    o.zeile = z.zeile;
    o.code = s(z.wert("InspektionsKode"));
    // Manholes give the position as a vertical one under another field name; both end up in
    // station.
    auto station = zahl(z.wert(schacht ? "VertikaleLage" : "Station"));
    // An observation without a position is dropped with its reason, as in the DWA reader, and the
    // caller does not count it among the findings.
    if (!station) {
        lasseAus(b, wo + ": Feststellung " + (o.code.empty() ? "ohne Code" : o.code) + " (Zeile " +
                             std::to_string(z.zeile) + ") übersprungen – Station fehlt");
        return std::nullopt;
    }
    o.station = *station;
    o.char1 = s(z.wert("Charakterisierung1"));
    o.char2 = s(z.wert("Charakterisierung2"));
    // The numeric field wins and the text field fills the gap, so a quantity given in words is not
    // lost. The value stays a string in either case.
    o.quant1 = s(z.wert("Quantifizierung1Numerisch"));
    if (o.quant1.empty()) o.quant1 = s(z.wert("Quantifizierung1Text"));
    o.quant2 = s(z.wert("Quantifizierung2Numerisch"));
    if (o.quant2.empty()) o.quant2 = s(z.wert("Quantifizierung2Text"));
    o.streckenschaden = s(z.wert("Streckenschaden"));
    o.uhrVon = uhrzeit(z.wert("PositionVon"));
    o.uhrBis = uhrzeit(z.wert("PositionBis"));
    // The version's table lists the possible field names in order of preference, and the first
    // non-empty one counts. These values are marked as timecodes, which may need the film's offset
    // to become a position in the video.
    for (std::string_view feld : f.zeitFelder)
        if (auto t = z.wert(feld); !t.empty()) {
            o.zeit = s(t);
            o.zeitArt = ZeitArt::Timecode;
            break;
        }
    for (std::string_view feld : f.fotoFelder)
        if (auto t = z.wert(feld); !t.empty()) {
            o.foto = s(t);
            break;
        }
    o.kommentar = s(z.wert("Kommentar"));
    // The schema is set when at least one goal yields a class, so an empty Klassifizierung block
    // leaves the observation unclassified.
    if (const Element* k = z.kind("Klassifizierung")) {
        o.klassen.dichtheit = zielKlasse(k->kind("Dichtheit"), 'D');
        o.klassen.standsicherheit = zielKlasse(k->kind("Standsicherheit"), 'S');
        o.klassen.betriebssicherheit = zielKlasse(k->kind("Betriebssicherheit"), 'B');
        if (o.klassen.dichtheit || o.klassen.standsicherheit || o.klassen.betriebssicherheit)
            o.klassen.schema = Schema::Isybau;
    }
    return o;
}

// Reads the condition data of one object. Each OptischeInspektion can yield a pipe inspection, a
// manhole inspection or both, depending on the blocks it contains.
void inspiziert(const Element& a, Bestand& b, const IsybauFassung& f, const std::string& datei) {
    std::string name = s(a.wert("Objektbezeichnung"));
    for (const Element* oi : a.alle("OptischeInspektion")) {
        std::string datum = isoDatum(oi->wert("Inspektionsdatum"));
        if (const Element* r = oi->kind("Rohrleitung")) {
            Inspektion i;
            i.datei = datei;
            i.zeile = oi->zeile;
            i.leitung = name;
            i.datum = datum;
            std::string_view richtung = r->wert("Inspektionsrichtung");
            i.richtung = richtung == "O" ? Richtung::Mit : richtung == "U" ? Richtung::Gegen : Richtung::Unbekannt;
            i.richtungQuelle = "ISYBAU XML, Inspektionsrichtung";
            i.laenge = zahl(r->wert("Inspektionslaenge"));
            // The inspection keeps nodes, size and material of its own, because the master data
            // may come in another file or not at all.
            if (const Element* g = r->kind("RGrunddaten")) {
                i.oben = s(g->wert("KnotenZulauf"));
                i.unten = s(g->wert("KnotenAblauf"));
                i.dn = zahl(g->wert("Profilbreite"));
                if (!i.dn) i.dn = zahl(g->wert("Profilhoehe"));
                i.material = s(g->wert("Material"));
            }
            if (const Element* d = r->kind("Inspektionsdaten"))
                for (const Element* z : d->alle("RZustand"))
                    if (auto o = zustand(*z, false, b, f, "Leitung " + name)) {
                        i.beobachtungen.push_back(std::move(*o));
                        ++b.feststellungen;
                    }
            // Stored even without observations, so that an inspection with no findings still
            // exists for its line.
            b.inspektionen.push_back(std::move(i));
        }
        if (const Element* k = oi->kind("Knoten")) {
            Schachtinspektion si;
            si.schacht = name;
            // The date is copied, not moved, since the pipe branch above uses the same string.
            si.datum = datum;
            si.datei = datei;
            si.zeile = oi->zeile;
            if (const Element* d = k->kind("Inspektionsdaten"))
                for (const Element* z : d->alle("KZustand"))
                    if (auto o = zustand(*z, true, b, f, "Schacht " + name)) {
                        si.beobachtungen.push_back(std::move(*o));
                        ++b.feststellungen;
                    }
            b.schachtinspektionen.push_back(std::move(si));
        }
    }
}

// Collects what is needed to turn a timecode into a place in the video: the frame rate, a pair of
// matching frame numbers and the objects shown.
void film(const Element& e, Bestand& b) {
    Film fi;
    fi.name = s(e.wert("Filmname"));
    // A rate outside 0 to 1000, or 0 itself, leaves the default of Film in place.
    if (auto fps = zahl(e.pfad("Frame/fps")); fps && *fps > 0 && *fps <= 1000) fi.fps = *fps;
    if (const Element* os = e.kind("Offsets"))
        if (const Element* o = os->kind("Offset")) {
            auto tc = zahl(o->wert("TcFrameNr"));
            auto mp = zahl(o->wert("MPEGFrameNr"));
            // Both numbers are needed, as one alone gives no offset. The bounds are tested before
            // the casts, because converting a double too large for long long is undefined. The
            // first Offset of the film is the one that counts.
            if (tc && mp && *tc >= 0 && *mp >= 0 && *tc < 1e12 && *mp < 1e12) {
                fi.tcFrame = static_cast<long long>(*tc);
                fi.videoFrame = static_cast<long long>(*mp);
            }
        }
    if (const Element* fo = e.kind("FilmObjekte"))
        for (const Element* o : fo->alle("FilmObjekt"))
            if (auto n = o->wert("Objektbezeichnung"); !n.empty()) fi.objekte.push_back(s(n));
    // A film without a name cannot be matched to a file and is left out without a note.
    if (!fi.name.empty()) b.filme.push_back(std::move(fi));
}

// Compares the root and the last two levels and ignores what lies between, so the versions may
// nest their collections differently. The minimum of three keeps the root from being counted as
// one of the last two.
bool endetMit(const std::vector<std::string>& p, std::string_view a, std::string_view b) {
    return p.size() >= 3 && p[0] == "Identifikation" && p[p.size() - 2] == a && p.back() == b;
}

}  // namespace

// The callbacks keep references to b and to the version table f, so both must outlive the returned
// Leser; a temporary must not be passed for f. The file name is copied.
Leser isybauLeser(Bestand& b, const IsybauFassung& f, std::string datei) {
    Leser l;
    l.istSatz = [](const std::vector<std::string>& p) {
        return endetMit(p, "Stammdatenkollektiv", "AbwassertechnischeAnlage") ||
               endetMit(p, "Zustandsdatenkollektiv", "InspizierteAbwassertechnischeAnlage") ||
               endetMit(p, "Filme", "Film");
    };
    l.satz = [&b, &f, datei](Element&& e) -> std::expected<bool, std::string> {
        if (e.name == "Film") {
            film(e, b);
        } else if (e.name == "InspizierteAbwassertechnischeAnlage") {
            inspiziert(e, b, f, datei);
        } else {
            std::string_view art = e.wert("Objektart");
            // Objektart 1 is a line and 2 a node. When the field is empty the child element
            // decides; records of other kinds are passed over without a note.
            if (art == "1" || (art.empty() && e.kind("Kante"))) kante(e, b, f, datei);
            else if (art == "2" || (art.empty() && e.kind("Knoten"))) knoten(e, b, f, datei);
        }
        // Checked after skipped kinds as well, which leaves the counts unchanged.
        return imRahmen(b);
    };
    return l;
}

}  // namespace rvimport
