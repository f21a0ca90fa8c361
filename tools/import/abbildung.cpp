/*
 * Turns the read inventory into the project JSON, written to a stream section by section, and
 * collects the media entries, counts and notes that go with it. The bilde method drives one run of
 * Bildner: it picks the coordinate origin first, because local coordinates are measured from it,
 * then writes the lines, the measures, the manholes and the documents. Measures and documents
 * refer to lines through gezeigt_, which is filled while the lines are written, so the lines must
 * come first. Records that cannot be shown end up in ausgelassen, and problems with media or times
 * in hinweise.
 */
#include "abbildung.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "klassen.hpp"
#include "koordinaten.hpp"
#include "texte.hpp"
#include "zahl.hpp"

namespace rvimport {
namespace {

using json = nlohmann::ordered_json;

// Without heights the pipes lie this far below the origin, the manhole covers at it.
constexpr double OHNE_HOEHE_TIEFE = 2.0;
// Nominal diameter in millimetres, used for geometry when none is known: 150 gives a radius of
// 0.075 m. The JSON then carries no "dn", so the assumption stays out of the data.
constexpr double STANDARD_DN = 150;
// How far a drawn branch reaches beyond the pipe wall.
constexpr double ABZWEIG_LAENGE = 0.6;
// a hundred hours: longer than any inspection video
constexpr double LAENGSTE_VIDEOZEIT = 100 * 3600.0;

// The second argument is the number of steps per unit: 1000 keeps three decimals, 100 keeps two.
// 1.23456 becomes 1.235 with the default.
double runde(double v, double auf = 1000) { return std::round(v * auf) / auf; }

// "12,50 m"
std::string meter(double m) {
    // Much longer numbers are cut off by snprintf instead of running past the buffer.
    char puffer[48];
    std::snprintf(puffer, sizeof puffer, "%.2f m", m);
    std::string t = puffer;
    std::replace(t.begin(), t.end(), '.', ',');
    return t;
}

// A position relative to the chosen origin, or a direction. Unlike Punkt, its height is a plain
// number, so missing heights must be settled before one is built.
struct Vek {
    double x, y, z;
};

// Each further part multiplies the sum so far by 60: "1:02:03" goes 1, 62, 3723. Empty text, a
// negative or unreadable part, or more than three parts give no value.
std::optional<double> sekundenAusDauer(std::string_view t) {
    // "h:mm:ss", "mm:ss" or seconds
    double summe = 0;
    std::size_t teile = 0;
    std::string_view rest = t;
    while (!rest.empty()) {
        std::size_t p = rest.find(':');
        auto wert = zahl(rest.substr(0, p));
        if (!wert || *wert < 0) return std::nullopt;
        summe = summe * 60 + *wert;
        ++teile;
        rest = p == std::string_view::npos ? std::string_view() : rest.substr(p + 1);
    }
    if (teile == 0 || teile > 3) return std::nullopt;
    return summe;
}

// "hhmmssff": hours, minutes, seconds, frames; with the film's offset pair the counter
// becomes the position in the video file.
std::optional<double> sekundenAusTimecode(std::string_view t, const Film* film) {
    // The check for exactly eight digits lets the lambda below index and subtract '0' without
    // further tests.
    if (t.size() != 8 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    auto zwei = [&](int i) { return (t[i] - '0') * 10 + (t[i + 1] - '0'); };
    double fps = film ? film->fps : 25;
    // Counted in frames, so that the film's offset can be applied exactly. "00010212" at 25 frames
    // per second is 62 * 25 + 12 = 1562 frames, or 62.48 s; with tcFrame 1500 and videoFrame 0 it
    // becomes frame 62, or 2.48 s.
    double bild = ((zwei(0) * 60.0 + zwei(2)) * 60.0 + zwei(4)) * fps + zwei(6);
    if (film && film->tcFrame && film->videoFrame) bild = bild - static_cast<double>(*film->tcFrame) +
                                                           static_cast<double>(*film->videoFrame);
    // A counter that lies before the start of the video file has no position in it.
    if (bild < 0) return std::nullopt;
    return bild / fps;
}

// Hands out entry names that are unique within one project; names differing only in case count as
// different.
class Namen {
public:
    std::string frei(const std::string& wunsch) {
        std::string n = wunsch;
        // Each try starts again from the wished name, so the numbers don't pile up: "fotos/a.jpg"
        // is followed by "fotos/a-2.jpg" and then "fotos/a-3.jpg".
        for (int i = 2; vergeben_.contains(n); ++i) {
            std::size_t punkt = wunsch.rfind('.');
            // A dot before the last slash belongs to a folder, not to an extension; the number
            // then goes at the very end.
            std::size_t schnitt = punkt == std::string::npos || punkt < wunsch.rfind('/') ? wunsch.size() : punkt;
            n = wunsch.substr(0, schnitt) + "-" + std::to_string(i) + wunsch.substr(schnitt);
        }
        vergeben_.insert(n);
        return n;
    }

private:
    std::set<std::string> vergeben_;
};

// Good for a single run: bilde moves the result out and empties the observations of the inventory
// on the way. The arguments are held by reference and must outlive the object.
class Bildner {
public:
    Bildner(Bestand& b, const Medienverzeichnis& m, const Optionen& o, std::ostream& aus)
        : b_(b), m_(m), o_(o), aus_(aus) {}

    Abbildung bilde();

private:
    // The pipe's centre line in local coordinates. achseFuer hands it out with at least two
    // points, no two neighbours equal, in the direction of the inspection if that is known.
    struct Achse {
        std::vector<Vek> punkte;
    };

    std::optional<Achse> achseFuer(const Inspektion& i, const Haltung* h, double dn);
    std::string eintragFuer(const std::filesystem::path& quelle, const std::string& wunsch, bool umwandeln, bool& neu);
    // Needs u_ to be set. The zone is taken off the easting before the origin is subtracted.
    // zStandard is already a local height, so the origin's height is not subtracted from it.
    Vek lokal(const Punkt& p, double zStandard) const {
        return {runde(rechtswertOhneZone(u_.bezug, p.x) - u_.rechtswert), runde(p.y - u_.hochwert),
                runde(p.z ? *p.z - u_.hoehe : zStandard)};
    }
    json leitung(Inspektion& i, const Haltung* h, const Achse& achse, const std::string& id);
    json feststellung(const Beobachtung& o, const Film* film, const std::string& wo);
    std::optional<std::string> foto(const std::string& name, const std::string& wo);
    json video(const Inspektion& i, const Film*& film, const std::string& wo);
    json schacht(const Schacht& s, const std::vector<Schachtinspektion*>& inspektionen);
    json dokumente(const std::vector<std::string>& ids);
    json massnahmen();
    void mehrdeutig(const std::string& name, const std::filesystem::path& genommen);
    static constexpr std::size_t MAX_FOTO_HINWEISE = 20;
    // Counts past the limit as well, so that bilde can report the total at the end.
    std::size_t fehlendeFotos_ = 0;

    // The lines written, by the name the files give them: their id, length and direction.
    struct Gezeigt {
        std::string id;
        // The rounded length as written to the project; measures are clamped to it and mirrored
        // within it.
        double laenge;
        Richtung richtung;
    };
    std::map<std::string, Gezeigt> gezeigt_;

    Bestand& b_;
    const Medienverzeichnis& m_;
    const Optionen& o_;
    std::ostream& aus_;
    Ursprung u_;
    Abbildung a_;
    Namen eintraege_;
    std::map<std::string, std::string> eintragNachQuelle_;  // one entry per source file
    // Holds just the manholes that have a position. The pointers lead into b_.schaechte, which
    // must not be resized during the run.
    std::map<std::string, const Schacht*> schachtNachName_;
    std::map<std::string, bool> spielt_;  // whether a video file plays as it is
};

// A line without master data yields null, and the callers then work with what the inspection
// itself says.
const Haltung* findeHaltung(const std::map<std::string, const Haltung*>& haltungen, const std::string& name) {
    auto it = haltungen.find(name);
    return it == haltungen.end() ? nullptr : it->second;
}

// Finds the point at a fraction of the axis length, measured in 3D, and the unit direction there.
// On (0,0,0), (3,0,0), (3,4,0) with 0.5 the target is 3.5 of 7: the first segment uses up 3,
// leaving 0.5 on the second, so the point is (3,0.5,0) and the direction (0,1,0). Without a
// result, richtung keeps its old value.
std::optional<Vek> entlang(const std::vector<Vek>& achse, double anteil, Vek& richtung) {
    double gesamt = 0;
    for (std::size_t i = 1; i < achse.size(); ++i)
        gesamt += std::hypot(achse[i].x - achse[i - 1].x, achse[i].y - achse[i - 1].y, achse[i].z - achse[i - 1].z);
    // Also covers an axis with no point or a single one.
    if (gesamt <= 0) return std::nullopt;
    double ziel = std::clamp(anteil, 0.0, 1.0) * gesamt;
    for (std::size_t i = 1; i < achse.size(); ++i) {
        const Vek& a = achse[i - 1];
        const Vek& e = achse[i];
        double l = std::hypot(e.x - a.x, e.y - a.y, e.z - a.z);
        // A segment without length would lead to a division by zero below.
        if (l <= 0) continue;
        // The last segment also takes a target that rounding has left slightly beyond its end; t
        // is capped at 1 for that.
        if (ziel <= l || i + 1 == achse.size()) {
            double t = std::min(1.0, ziel / l);
            richtung = {(e.x - a.x) / l, (e.y - a.y) / l, (e.z - a.z) / l};
            return Vek{a.x + (e.x - a.x) * t, a.y + (e.y - a.y) * t, a.z + (e.z - a.z) * t};
        }
        ziel -= l;
    }
    return std::nullopt;
}

// A zero vector comes back unchanged, which leitung relies on to recognise a vertical pipe.
Vek normiert(Vek v) {
    double l = std::hypot(v.x, v.y, v.z);
    return l > 0 ? Vek{v.x / l, v.y / l, v.z / l} : v;
}

json punktJson(const Vek& v) { return json::array({v.x, v.y, v.z}); }

// What zahl cannot read as a number is kept as written, so the value is not lost.
json zahlOderText(const std::string& t) {
    if (auto z = zahl(t)) return *z;
    return t;
}

// The line's own points come first, and the manholes serve only when there are fewer than two. The
// given heights are taken as the pipe's bottom and raised to its centre.
std::optional<Bildner::Achse> Bildner::achseFuer(const Inspektion& i, const Haltung* h, double dn) {
    std::vector<Punkt> punkte;
    if (h && h->punkte.size() >= 2) {
        punkte = h->punkte;
    } else {
        // the line between its manholes, at their bottoms
        for (const std::string& name : {i.oben.empty() && h ? h->oben : i.oben, i.unten.empty() && h ? h->unten : i.unten}) {
            // A manhole name from the inspection takes precedence over the one in the master data.
            // One end without a name or position is enough to give up, since a line needs both.
            auto it = schachtNachName_.find(name);
            if (name.empty() || it == schachtNachName_.end() || !it->second->deckel) return std::nullopt;
            Punkt p = *it->second->deckel;
            // Position from the cover, height from the bottom; if the bottom is unknown the height
            // stays open and is filled in below.
            p.z = it->second->sohle;
            punkte.push_back(p);
        }
    }
    if (h) {
        // The master data's end heights only fill gaps; a height at the point itself stays.
        if (!punkte.front().z) punkte.front().z = h->sohleOben;
        if (!punkte.back().z) punkte.back().z = h->sohleUnten;
    }
    // heights missing in between take the one before them, or after them at the start
    std::optional<double> letzte;
    // Two passes fill the gaps: heights (–, 5, –, 3) become (–, 5, 5, 3) going forward and (5, 5,
    // 5, 3) going backward. If no point has a height, all stay empty and lokal uses its default.
    for (Punkt& p : punkte)
        if (p.z) letzte = p.z;
        else p.z = letzte;
    letzte.reset();
    for (auto it = punkte.rbegin(); it != punkte.rend(); ++it)
        if (it->z) letzte = it->z;
        else it->z = letzte;
    Achse a;
    for (const Punkt& p : punkte) {
        Vek v = lokal(p, -OHNE_HOEHE_TIEFE);
        // dn is in millimetres, so dn / 2000 is the radius in metres: 300 lifts the axis by 0.15.
        v.z = runde(v.z + dn / 2000);
        // Compared after rounding, so points that fall together at three decimals are merged and
        // no segment has zero length.
        if (!a.punkte.empty() && a.punkte.back().x == v.x && a.punkte.back().y == v.y && a.punkte.back().z == v.z) continue;
        a.punkte.push_back(v);
    }
    // For example, when both manholes share the same position and height.
    if (a.punkte.size() < 2) return std::nullopt;
    // Up to here the points run from the upper to the lower end, which the end heights above
    // depend on, so reversing has to come last. An unknown direction keeps the downstream order.
    if (i.richtung == Richtung::Gegen) std::reverse(a.punkte.begin(), a.punkte.end());
    return a;
}

// Gives a source file its entry in the project and registers it in a_.medien on first use; later
// requests get the same entry. The key includes the conversion, so a file may have both a plain
// and a converted entry. Through neu the callers count and report a file just once.
std::string Bildner::eintragFuer(const std::filesystem::path& quelle, const std::string& wunsch, bool umwandeln,
                                 bool& neu) {
    auto it = eintragNachQuelle_.find(quelle.string() + (umwandeln ? "|mp4" : ""));
    neu = it == eintragNachQuelle_.end();
    if (!neu) return it->second;
    std::string e = eintraege_.frei(wunsch);
    eintragNachQuelle_.emplace(quelle.string() + (umwandeln ? "|mp4" : ""), e);
    a_.medien.push_back({e, quelle, umwandeln});
    return e;
}

std::optional<std::string> Bildner::foto(const std::string& name, const std::string& wo) {
    auto pfad = m_.finde(name);
    if (!pfad) {
        // an export without its photos would otherwise bury the summary under one line each
        if (++fehlendeFotos_ <= MAX_FOTO_HINWEISE) a_.hinweise.push_back(wo + ": Foto „" + name + "“ nicht gefunden");
        return std::nullopt;
    }
    bool neu = false;
    std::string e = eintragFuer(*pfad, "fotos/" + pfad->filename().string(), false, neu);
    // The same photo may belong to several observations but counts once.
    if (neu) {
        ++a_.fotos;
        mehrdeutig(name, *pfad);
    }
    return e;
}

// Reports that the name matched several files and which one was used, since the choice may be the
// wrong one.
void Bildner::mehrdeutig(const std::string& name, const std::filesystem::path& genommen) {
    if (std::size_t n = m_.wieOft(name); n > 1)
        a_.hinweise.push_back("„" + std::string(letzterTeil(name)) + "“ liegt " + std::to_string(n) +
                              "-mal in den Medienordnern; genommen: " + genommen.string());
}

// film matters only for timecodes and may be null. Missing photos and unusable times lead to a
// note, while the observation itself is kept.
json Bildner::feststellung(const Beobachtung& o, const Film* film, const std::string& wo) {
    json f;
    f["station"] = runde(o.station, 100);
    f["code"] = o.code;
    std::string text = o.text;
    // The comment appears once: appended to the text when that is built here, or as "bemerkung"
    // when the file brings its own text.
    if (text.empty()) {
        text = feststellungsText(o);
        if (!o.kommentar.empty()) text += " – " + o.kommentar;
    }
    f["text"] = text;
    if (!o.text.empty() && !o.kommentar.empty()) f["bemerkung"] = o.kommentar;
    if (o.uhrVon) {
        json uhr = json::array({*o.uhrVon});
        // A range that ends where it starts is written as a single value: 3 to 3 gives [3], 3 to 9
        // gives [3, 9].
        if (o.uhrBis && *o.uhrBis != *o.uhrVon) uhr.push_back(*o.uhrBis);
        f["uhr"] = uhr;
    }
    // A class stated in the file wins over one derived from the individual classes.
    std::optional<std::string> klasse = o.klasse.empty() ? klasseAus(o.klassen) : std::optional(o.klasse);
    if (klasse) f["klasse"] = *klasse;
    if (o.klassen.schema != Schema::Keins) {
        json k;
        k["schema"] = schemaName(o.klassen.schema);
        if (o.klassen.gesamt) k["gesamt"] = *o.klassen.gesamt;
        if (o.klassen.dichtheit) k["dichtheit"] = *o.klassen.dichtheit;
        if (o.klassen.standsicherheit) k["standsicherheit"] = *o.klassen.standsicherheit;
        if (o.klassen.betriebssicherheit) k["betriebssicherheit"] = *o.klassen.betriebssicherheit;
        f["zustandsklassen"] = k;
    }
    if (!o.foto.empty())
        if (auto e = foto(o.foto, wo + " · " + o.code + " bei " + meter(o.station)))
            f["foto"] = *e;
    std::optional<double> sek;
    if (o.zeitArt == ZeitArt::Dauer) sek = sekundenAusDauer(o.zeit);
    if (o.zeitArt == ZeitArt::Timecode) sek = sekundenAusTimecode(o.zeit, film);
    // No inspection video runs for days: a counter beyond that is a broken field, and the
    // observation keeps no time rather than one no video has.
    if (sek && !(*sek >= 0 && *sek < LAENGSTE_VIDEOZEIT)) {
        // The condition is a negated range, so NaN is rejected too. A time that could not be read
        // at all has no value here and passes without a note.
        a_.hinweise.push_back(wo + " · " + o.code + " bei " + meter(o.station) + ": Videozeit „" + o.zeit +
                              "“ unbrauchbar, nicht übernommen");
        sek.reset();
    }
    if (sek) {
        // The text shows whole seconds and the number keeps hundredths: 62.48 gives "00:01:02" and
        // 62.48. leitung looks for the number to tell whether a line has times.
        f["xmlZeit"] = zeitText(*sek);
        f["xmlZeitSek"] = runde(*sek, 100);
    }
    if (!o.quant1.empty()) f["wert1"] = zahlOderText(o.quant1);
    if (!o.quant2.empty()) f["wert2"] = zahlOderText(o.quant2);
    if (!o.char1.empty()) f["kennzeichen"] = o.char1;
    if (!o.char2.empty()) f["kennzeichen2"] = o.char2;
    if (!o.streckenschaden.empty()) f["streckenschaden"] = o.streckenschaden;
    return f;
}

// Returns null JSON when there is no video or its file is not found. film is set only when the
// video was found through the film list; if the inspection names its own, timecodes are read at 25
// frames per second without an offset. A film whose file is missing still serves to convert the
// timecodes.
json Bildner::video(const Inspektion& i, const Film*& film, const std::string& wo) {
    std::string name = i.video;
    std::string zuordnung = "DWA-M 150, Feld HI116";
    film = nullptr;
    if (name.empty()) {
        for (const Film& f : b_.filme)
            if (std::find(f.objekte.begin(), f.objekte.end(), i.leitung) != f.objekte.end()) {
                // The first film that lists the line is used; the others are only mentioned.
                if (!film) film = &f;
                else a_.hinweise.push_back(wo + ": weiterer Film „" + f.name + "“ nicht übernommen (eine Leitung zeigt ein Video)");
            }
        if (!film) return nullptr;
        name = film->name;
        zuordnung = "ISYBAU XML, Film";
    }
    auto pfad = m_.finde(name);
    if (!pfad) {
        a_.hinweise.push_back(wo + ": Video „" + name + "“ nicht gefunden");
        return nullptr;
    }
    // one tape's video may serve many lines: ffprobe looks at each file once
    auto [gesehen, neuGeprueft] = spielt_.try_emplace(pfad->string(), true);
    if (neuGeprueft && o_.spielt) gesehen->second = o_.spielt(*pfad);
    bool spielt = gesehen->second;
    bool umwandeln = !spielt && o_.umwandeln;
    // A converted file changes its format, so its entry gets the ending .mp4 in place of the
    // original one.
    std::string wunsch = "videos/" + (umwandeln ? pfad->stem().string() + ".mp4" : pfad->filename().string());
    bool neu = false;
    std::string e = eintragFuer(*pfad, wunsch, umwandeln, neu);
    if (neu) {
        ++a_.videos;
        mehrdeutig(name, *pfad);
        if (!spielt && !umwandeln)
            a_.hinweise.push_back(wo + ": Video „" + std::string(letzterTeil(name)) +
                                  "“ spielt im Fenster nicht (kein MP4 mit H.264) – rv3d-import --umwandeln wandelt es mit ffmpeg um");
    }
    json v;
    v["pfad"] = e;
    v["zuordnung"] = zuordnung;
    v["quelleOriginal"] = std::string(letzterTeil(name));
    return v;
}

json Bildner::leitung(Inspektion& i, const Haltung* h, const Achse& achse, const std::string& id) {
    json l;
    // Here 0 means unknown and leaves "dn" out, whereas the axis was computed with the standard
    // value.
    double dn = i.dn.value_or(h && h->dn ? *h->dn : 0);
    std::string material = !i.material.empty() ? i.material : h ? h->material : "";
    double geometrisch = 0;
    for (std::size_t k = 1; k < achse.punkte.size(); ++k) {
        const Vek& a = achse.punkte[k - 1];
        const Vek& e = achse.punkte[k];
        geometrisch += std::hypot(e.x - a.x, e.y - a.y, e.z - a.z);
    }
    // The length is taken from the first source that has one: the inspection, the farthest station
    // of its observations, the master data, the axis itself. Stations 0, 4.2 and 12.5 without a
    // stated length give 12.5; a stated length is not extended by stations beyond it.
    double laenge = 0;
    if (i.laenge && *i.laenge > 0) laenge = *i.laenge;
    for (const Beobachtung& o : i.beobachtungen)
        if (!(i.laenge && *i.laenge > 0) && (o.code == "BCE" || o.station > laenge)) laenge = std::max(laenge, o.station);
    if (laenge <= 0 && h && h->laenge && *h->laenge > 0) laenge = *h->laenge;
    if (laenge <= 0) laenge = geometrisch;
    l["id"] = id;
    json ac = json::array();
    for (const Vek& v : achse.punkte) ac.push_back(punktJson(v));
    l["achse"] = ac;
    l["inspektionslaenge"] = runde(laenge, 100);
    if (dn > 0) l["dn"] = dn;
    if (!material.empty()) l["material"] = material;
    l["fliessrichtung"] = i.richtung == Richtung::Mit ? "mit" : i.richtung == Richtung::Gegen ? "gegen" : "unbekannt";
    if (i.richtung != Richtung::Unbekannt) l["richtungQuelle"] = i.richtungQuelle;
    else l["richtungHinweis"] = "Die Austauschdatei nennt keine Inspektionsrichtung; die Achse folgt der Fließrichtung der Stammdaten.";
    std::string oben = i.oben.empty() && h ? h->oben : i.oben;
    std::string unten = i.unten.empty() && h ? h->unten : i.unten;
    // Matches the reversed axis, so that "vonSchacht" is the manhole at its first point.
    if (i.richtung == Richtung::Gegen) std::swap(oben, unten);
    if (!oben.empty()) l["vonSchacht"] = oben;
    if (!unten.empty()) l["bisSchacht"] = unten;
    if (!i.datum.empty()) l["inspektionsdatum"] = i.datum;
    const Film* film = nullptr;
    // Must come before the observations, whose timecodes need the film found here.
    json v = video(i, film, "Leitung " + id);
    json fs = json::array();
    json abzweige = json::array();
    bool zeiten = false;
    for (const Beobachtung& o : i.beobachtungen) {
        json f = feststellung(o, film, "Leitung " + id);
        zeiten = zeiten || f.contains("xmlZeitSek");
        fs.push_back(std::move(f));
        // Only a connection with a clock position can be drawn as a branch, because the clock
        // gives its direction.
        if (o.code == "BCA" && o.uhrVon && laenge > 0) {
            Vek richtung{};
            // The station is used as a fraction, which evens out differences between inspected and
            // drawn length: station 5 of 10 lies at 5.2 on an axis 10.4 long.
            if (auto basis = entlang(achse.punkte, o.station / laenge, richtung)) {
                Vek vor = normiert({richtung.x, richtung.y, 0});
                // After normiert the length is about 1, or 0 for a vertical pipe, where left and
                // right have no meaning and no branch is drawn.
                if (std::hypot(vor.x, vor.y) > 0.5) {
                    // The heading turned clockwise by a quarter in plan: heading (0, 1) gives
                    // right (1, 0).
                    Vek rechts{vor.y, -vor.x, 0};
                    // Clock to angle from the top, seen in the direction of the axis: 12 becomes 0
                    // and points up, 3 becomes a quarter turn and points right, 6 points down.
                    double w = (*o.uhrVon % 12) / 12.0 * 2 * M_PI;
                    double r = (dn > 0 ? dn : STANDARD_DN) / 2000;
                    // Measured from the pipe's centre, so the radius is added: DN 150 gives 0.075
                    // + 0.6 = 0.675.
                    double weit = r + ABZWEIG_LAENGE;
                    Vek spitze{basis->x + (rechts.x * std::sin(w)) * weit, basis->y + (rechts.y * std::sin(w)) * weit,
                               basis->z + std::cos(w) * weit};
                    abzweige.push_back({{"basis", punktJson({runde(basis->x), runde(basis->y), runde(basis->z)})},
                                        {"spitze", punktJson({runde(spitze.x), runde(spitze.y), runde(spitze.z)})}});
                }
            }
        }
    }
    // Has to be read before fs is moved away in the next step.
    a_.feststellungen += fs.size();
    l["feststellungen"] = std::move(fs);
    if (!abzweige.empty()) l["abzweige"] = std::move(abzweige);
    if (!v.is_null()) {
        // The times from the exchange file are only a suggestion for the synchronisation, and only
        // useful if there is a video.
        if (zeiten) v["synchronisation"] = {{"status", "vorschlag_xml_zeit"}};
        l["videos"] = json::array({std::move(v)});
    }
    return l;
}

// s.deckel must be set; bilde skips manholes without a position beforehand. The observations of
// the given inspections are released here.
json Bildner::schacht(const Schacht& s, const std::vector<Schachtinspektion*>& inspektionen) {
    json j;
    j["name"] = s.name;
    Punkt mitte = *s.deckel;
    // A missing cover height follows from bottom and depth: 100 + 2.5 = 102.5.
    if (!mitte.z && s.sohle && s.tiefe) mitte.z = *s.sohle + *s.tiefe;
    Vek m = lokal(mitte, 0);
    j["mitte"] = punktJson(m);
    j["radius"] = runde(s.durchmesser ? *s.durchmesser / 2 : 0.5);
    // Without a bottom height, the depth is taken down from the cover, or 2 m if that is missing
    // too. m.z is already local, so the origin is subtracted only in the first case.
    j["sohle"] = runde(s.sohle ? *s.sohle - u_.hoehe : m.z - (s.tiefe ? *s.tiefe : OHNE_HOEHE_TIEFE));
    for (Schachtinspektion* si : inspektionen) {
        // With several inspections the first date found stays, while their observations are
        // gathered in one list.
        if (!si->datum.empty() && !j.contains("inspektionsdatum")) j["inspektionsdatum"] = si->datum;
        json fs = j.contains("feststellungen") ? j["feststellungen"] : json::array();
        for (const Beobachtung& o : si->beobachtungen) fs.push_back(feststellung(o, nullptr, "Schacht " + s.name));
        a_.feststellungen += si->beobachtungen.size();
        j["feststellungen"] = std::move(fs);
        // Swapping with an empty vector gives the memory back, which clear() would not have to do.
        // The count above must be taken first.
        std::vector<Beobachtung>().swap(si->beobachtungen);
    }
    return j;
}

json Bildner::dokumente(const std::vector<std::string>& ids) {
    // documents the master data ties to a line or manhole, by file name without regard to case
    std::map<std::string, const Dokumentbezug*> bezuege;
    // If two references name the same file, emplace keeps the first.
    for (const Dokumentbezug& d : b_.dokumente) bezuege.emplace(klein(letzterTeil(d.datei)), &d);
    json liste = json::array();
    int n = 0;
    for (const std::filesystem::path& pdf : m_.pdfs()) {
        std::string id = "dok-" + std::to_string(++n);
        bool neu = false;
        std::string e = eintragFuer(pdf, "doc/" + id + ".pdf", false, neu);
        // A path already entered is skipped, but its number is used up, so the ids may have gaps.
        if (!neu) continue;
        auto bezug = bezuege.find(klein(pdf.filename().string()));
        const Dokumentbezug* b = bezug == bezuege.end() ? nullptr : bezug->second;
        json d;
        d["id"] = id;
        d["titel"] = b && !b->titel.empty() ? b->titel : pdf.stem().string();
        d["datei"] = e;
        d["original"] = pdf.filename().string();
        // With an error code, a file whose size cannot be read merely goes without "groesse" and
        // does not end the run with an exception.
        std::error_code ec;
        auto groesse = std::filesystem::file_size(pdf, ec);
        if (!ec) d["groesse"] = groesse;
        // A reference to a line counts only if that line was written; otherwise the manhole is
        // tried, and then the file name.
        if (b && !b->leitung.empty() && gezeigt_.contains(b->leitung)) {
            d["leitung"] = gezeigt_.at(b->leitung).id;
        } else if (b && !b->schacht.empty()) {
            d["schacht"] = b->schacht;
        } else {
            // the line whose name the file name carries (the longest, when several fit)
            std::string stamm = klein(pdf.stem().string());
            std::string treffer;
            // With the lines H1 and H12, "plan_h12.pdf" contains both names; the longer one, H12,
            // is taken.
            for (const std::string& id2 : ids)
                if (id2.size() > treffer.size() && stamm.find(klein(id2)) != std::string::npos) treffer = id2;
            if (!treffer.empty()) d["leitung"] = treffer;
        }
        liste.push_back(std::move(d));
        ++a_.dokumente;
    }
    return liste;
}

// The procedures the viewer knows, with their standard colours; any other name is shown as
// written, in the colour of "Sonstige Maßnahme".
constexpr std::pair<std::string_view, std::string_view> VERFAHREN[] = {
    {"Streckenliner", "#4c8dff"}, {"Kurzliner", "#e85a60"}, {"Bogenliner", "#b06cff"},
    {"Leitung vorbereiten", "#9aa7b5"}, {"Abzweig öffnen / erhalten", "#56d8ef"}, {"Abzweig auffräsen", "#1e9bb5"},
    {"Fräsarbeiten", "#ffb347"}, {"Sonstige Maßnahme", "#e9a3d2"}};

// Stations are converted to the direction of the inspection, since the line's axis runs that way
// in the project.
json Bildner::massnahmen() {
    json liste = json::array();
    std::map<std::string, int> reihe;
    for (const Massnahme& m : b_.massnahmen) {
        auto it = gezeigt_.find(m.leitung);
        std::string wo = "Maßnahme " + (m.bezeichnung.empty() ? std::to_string(m.zeile) : m.bezeichnung) + " der Leitung " + m.leitung;
        if (it == gezeigt_.end()) {
            a_.ausgelassen.push_back(wo + ": die Leitung ist nicht im Projekt");
            continue;
        }
        const Gezeigt& l = it->second;
        double von = std::clamp(m.von.value_or(0.0), 0.0, l.laenge);
        // A measure with only a start is a single point; one with neither start nor end covers the
        // whole line.
        double bis = std::clamp(m.bis.value_or(m.von ? von : l.laenge), 0.0, l.laenge);
        if (bis < von) std::swap(von, bis);
        // stations of the master data count from the upper end unless they say otherwise
        bool massnahmeGegen = m.richtung == Richtung::Gegen;
        bool inspektionGegen = l.richtung == Richtung::Gegen;
        // If the directions differ, the section is mirrored: 5 to 8 on a 20 m line becomes 12 to
        // 15. An unknown direction counts as downstream on both sides.
        if (massnahmeGegen != inspektionGegen) {
            double v = l.laenge - bis;
            bis = l.laenge - von;
            von = v;
        }
        std::string typ = m.verfahren.empty() ? "Sonstige Maßnahme" : m.verfahren;
        std::string farbe = "#e9a3d2";
        for (const auto& [name, f] : VERFAHREN)
            if (name == typ) farbe = std::string(f);
        std::string kommentar = m.kommentar;
        if (!m.umfang.empty()) kommentar += (kommentar.empty() ? "" : " · ") + std::string("Sanierungsumfang ") + m.umfang;
        if (!m.beginn.empty()) kommentar += (kommentar.empty() ? "" : " · ") + std::string("Beginn ") + m.beginn;
        json j;
        j["id"] = l.id + "/" + (m.bezeichnung.empty() ? std::to_string(liste.size() + 1) : m.bezeichnung);
        j["leitung"] = l.id;
        j["typ"] = typ;
        j["von"] = runde(von, 100);
        j["bis"] = runde(bis, 100);
        j["farbe"] = farbe;
        j["kommentar"] = kommentar;
        // The order is counted separately for each line, starting at 1, as the measures come in
        // the inventory.
        j["reihenfolge"] = ++reihe[l.id];
        j["vorschau"] = "ohne";
        liste.push_back(std::move(j));
        ++a_.massnahmen;
    }
    return liste;
}

Abbildung Bildner::bilde() {
    a_.ausgelassen = b_.hinweise;
    // The reader skipped more records than it described; the rest is given as a number.
    if (b_.uebersprungen > b_.hinweise.size())
        a_.ausgelassen.push_back("… und " + std::to_string(b_.uebersprungen - b_.hinweise.size()) +
                                 " weitere Datensätze übersprungen");
    std::map<std::string, const Haltung*> haltungen;
    for (const Haltung& h : b_.haltungen) haltungen.emplace(h.name, &h);
    for (const Schacht& s : b_.schaechte)
        if (s.deckel) schachtNachName_.emplace(s.name, &s);

    std::vector<Punkt> punkte;
    std::vector<double> deckel;
    for (const Haltung& h : b_.haltungen) punkte.insert(punkte.end(), h.punkte.begin(), h.punkte.end());
    for (const Schacht& s : b_.schaechte)
        if (s.deckel) {
            punkte.push_back(*s.deckel);
            if (s.deckel->z) deckel.push_back(*s.deckel->z);
        }
    // The origin is chosen from the points of all lines and covers, including those left out
    // later.
    u_ = waehleUrsprung(b_.bezug, punkte, deckel);

    json kopf;
    kopf["name"] = o_.name;
    json ursprung;
    ursprung["rechtswert"] = u_.rechtswert;
    ursprung["hochwert"] = u_.hochwert;
    ursprung["hoehe"] = u_.hoehe;
    if (!u_.bezug.system.empty()) ursprung["system"] = u_.bezug.system;
    if (u_.bezug.zone) ursprung["zone"] = *u_.bezug.zone;
    kopf["ursprung"] = ursprung;
    kopf["herkunft"] = {{"formate", b_.formate}};
    // Bytes that are not valid UTF-8 are replaced; by default dump would throw on them, and part
    // of the file might already be written.
    std::string text = kopf.dump(-1, ' ', false, json::error_handler_t::replace);
    text.pop_back();  // the closing brace; the sections follow
    aus_ << text << ",\"leitungen\":[";

    std::set<std::string> ids;
    std::set<std::string> inspiziert;
    std::vector<std::string> idListe;
    for (Inspektion& i : b_.inspektionen) {
        // Entered before any check, so a line whose inspection is left out is not reported again
        // below as uninspected.
        inspiziert.insert(i.leitung);
        if (i.leitung.empty()) {
            a_.ausgelassen.push_back(i.datei + ": Inspektion in Zeile " + std::to_string(i.zeile) + " ohne Leitungsnamen");
            continue;
        }
        const Haltung* h = findeHaltung(haltungen, i.leitung);
        double dn = i.dn.value_or(h && h->dn ? *h->dn : STANDARD_DN);
        auto achse = achseFuer(i, h, dn);
        if (!achse) {
            a_.ausgelassen.push_back("Leitung " + i.leitung + " (" + std::to_string(i.beobachtungen.size()) +
                                     " Feststellungen): keine verwendbare Geometrie – weder Punkte der Leitung noch "
                                     "beide Schächte mit Lage");
            continue;
        }
        std::string id = i.leitung;
        // A repeated inspection of H1 gets its date, "H1 (date)", or "H1 (2)" without one; if that
        // is taken too, numbers from 2 upwards are tried.
        if (ids.contains(id)) id = i.leitung + " (" + (i.datum.empty() ? "2" : i.datum) + ")";
        for (int n = 2; ids.contains(id); ++n) id = i.leitung + " (" + std::to_string(n) + ")";
        ids.insert(id);
        idListe.push_back(id);
        json l = leitung(i, h, *achse, id);
        // emplace keeps the first entry, so measures and documents refer to the first inspection
        // shown under a name.
        gezeigt_.emplace(i.leitung, Gezeigt{id, l["inspektionslaenge"].get<double>(), i.richtung});
        // Each line is written out at once and its observations freed, so a large inventory does
        // not sit in memory twice.
        std::vector<Beobachtung>().swap(i.beobachtungen);
        aus_ << (a_.leitungen++ ? ",\n" : "\n") << l.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    for (const Haltung& h : b_.haltungen)
        if (!inspiziert.contains(h.name)) a_.ausgelassen.push_back("Leitung " + h.name + ": keine Inspektion in den Dateien");

    std::map<std::string, std::vector<Schachtinspektion*>> schachtInspektionen;
    for (Schachtinspektion& si : b_.schachtinspektionen) schachtInspektionen[si.schacht].push_back(&si);
    aus_ << "\n]";
    if (json m = massnahmen(); !m.empty()) aus_ << ",\"massnahmen\":" << m.dump(-1, ' ', false, json::error_handler_t::replace);
    std::set<std::string> gezeigt;
    for (const Schacht& s : b_.schaechte) {
        if (!s.deckel) {
            a_.ausgelassen.push_back("Schacht " + s.name + ": ohne Lage (keine Koordinaten)");
            continue;
        }
        // Only the first manhole with a given name is written, and it takes all inspections under
        // that name.
        if (!gezeigt.insert(s.name).second) continue;
        json j = schacht(s, schachtInspektionen[s.name]);
        // The first manhole also opens the section, and the end of the array is written only if
        // there was one.
        aus_ << (a_.schaechte++ ? ",\n" : ",\"schaechte\":[\n") << j.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    // Inspections whose manhole was not written still hold their observations, so their number can
    // be reported.
    for (auto& [name, liste] : schachtInspektionen)
        if (!gezeigt.contains(name))
            for (Schachtinspektion* si : liste)
                a_.ausgelassen.push_back("Schacht " + name + ": Inspektion mit " + std::to_string(si->beobachtungen.size()) +
                                         " Feststellungen ohne Schacht mit Lage in den Stammdaten");

    if (a_.schaechte) aus_ << "\n]";
    if (fehlendeFotos_ > MAX_FOTO_HINWEISE)
        a_.hinweise.push_back("… und " + std::to_string(fehlendeFotos_ - MAX_FOTO_HINWEISE) + " weitere Fotos nicht gefunden (" +
                              std::to_string(fehlendeFotos_) + " insgesamt)");
    // Needs the ids of the written lines to match file names against.
    json doks = dokumente(idListe);
    if (!doks.empty()) aus_ << ",\"dokumente\":" << doks.dump(-1, ' ', false, json::error_handler_t::replace);
    aus_ << "}\n";
    return std::move(a_);
}

}  // namespace

// Cuts off fractions: 3723.9 becomes "01:02:03". Negative values and NaN count as 0, and the upper
// limit keeps the conversion to an integer in range, even for infinity; it reads "100:00:00".
std::string zeitText(double sekunden) {
    if (!(sekunden >= 0)) sekunden = 0;
    const long long s = static_cast<long long>(std::floor(std::min(sekunden, LAENGSTE_VIDEOZEIT)));
    char puffer[32];
    std::snprintf(puffer, sizeof puffer, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return puffer;
}

// The inventory is used up rather than copied: the observations of the written lines and manholes
// are gone afterwards.
Abbildung bilde(Bestand&& bestand, const Medienverzeichnis& medien, const Optionen& optionen, std::ostream& projekt) {
    return Bildner(bestand, medien, optionen, projekt).bilde();
}

}  // namespace rvimport
