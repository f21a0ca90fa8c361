/*
 * Reads the project text into typed records without failing on odd content: only text that is not
 * JSON is an error. Small helpers look up a key and return nothing when it is missing or has the
 * wrong type, and the record readers build on them, choosing a default or leaving the field empty.
 * Nested lists go through one template that calls the matching reader per element. The parsed tree
 * is kept beside the typed records, so it is moved into the result only after everything has been
 * read from it.
 */
#include "format/projekt_daten.hpp"

#include <charconv>

namespace rvformat {
namespace {

using nlohmann::json;

// The pointer refers into the parsed tree and is valid only as long as that tree stays unchanged.
// The object check comes first so that the readers can be given a value of any JSON type.
const json* feld(const json& o, const char* name) {
    if (!o.is_object()) return nullptr;
    const auto it = o.find(name);
    return it == o.end() ? nullptr : &*it;
}

std::optional<std::string> text(const json& o, const char* name) {
    const json* f = feld(o, name);
    if (!f || !f->is_string()) return std::nullopt;
    return f->get<std::string>();
}

// A text counts only when it is a number from end to end: "300" gives 300, but "300 mm" and "12,5"
// give nothing because from_chars stops early.
std::optional<double> zahl(const json& o, const char* name) {
    const json* f = feld(o, name);
    if (!f) return std::nullopt;
    if (f->is_number()) return f->get<double>();
    if (f->is_string()) {
        const std::string s = f->get<std::string>();
        double wert = 0;
        const auto [ende, fehler] = std::from_chars(s.data(), s.data() + s.size(), wert);
        if (fehler == std::errc{} && ende == s.data() + s.size()) return wert;
    }
    return std::nullopt;
}

// All or nothing: a point needs exactly three JSON numbers, and numeric texts are not accepted
// here, unlike in zahl.
std::optional<Position> position(const json& j) {
    if (!j.is_array() || j.size() != 3) return std::nullopt;
    Position p{};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!j[i].is_number()) return std::nullopt;
        p[i] = j[i].get<double>();
    }
    return p;
}

// Unreadable points are left out, so the result can be shorter than the array, and the neighbours
// of a dropped point become adjacent. A null pointer gives an empty list, which lets callers pass
// the result of feld directly.
std::vector<Position> positionen(const json* j) {
    std::vector<Position> aus;
    if (j && j->is_array())
        for (const auto& p : *j)
            if (auto pos = position(p)) aus.push_back(*pos);
    return aus;
}

// Elements that are not objects are skipped, so an index into the result need not match the index
// in the raw JSON array.
template <class T, class F>
std::vector<T> liste(const json& o, const char* name, F lies) {
    std::vector<T> aus;
    const json* f = feld(o, name);
    if (f && f->is_array())
        for (const auto& e : *f)
            if (e.is_object()) aus.push_back(lies(e));
    return aus;
}

Feststellung lies_feststellung(const json& j) {
    Feststellung f;
    // Here a missing station becomes 0 and can't be told from a real 0, whereas the optional
    // fields below keep the difference.
    f.station = zahl(j, "station").value_or(0);
    f.code = text(j, "code").value_or("");
    f.text = text(j, "text").value_or("");
    if (const json* uhr = feld(j, "uhr"); uhr && uhr->is_array())
        for (const auto& h : *uhr)
            if (h.is_number()) f.uhr.push_back(h.get<double>());
    f.klasse = text(j, "klasse");
    f.foto = text(j, "foto");
    f.video = text(j, "video");
    f.videoOriginal = text(j, "videoOriginal");
    f.xmlZeit = text(j, "xmlZeit");
    f.xmlZeitSek = zahl(j, "xmlZeitSek");
    f.wert1 = zahl(j, "wert1");
    f.kennzeichen = text(j, "kennzeichen");
    return f;
}

Video lies_video(const json& j) {
    Video v;
    v.pfad = text(j, "pfad").value_or("");
    v.zuordnung = text(j, "zuordnung");
    v.quelleOriginal = text(j, "quelleOriginal");
    // Without an object under this key, synchronisation stays JSON null and the status stays
    // empty.
    if (const json* s = feld(j, "synchronisation"); s && s->is_object()) {
        v.synchronisation = *s;
        v.synchronisationStatus = text(*s, "status");
    }
    return v;
}

Abzweig lies_abzweig(const json& j) {
    Abzweig a;
    // A missing or malformed point falls back to the origin, so the branch is kept either way.
    if (const json* b = feld(j, "basis")) a.basis = position(*b).value_or(Position{});
    if (const json* s = feld(j, "spitze")) a.spitze = position(*s).value_or(Position{});
    return a;
}

Leitung lies_leitung(const json& j) {
    Leitung l;
    l.id = text(j, "id").value_or("");
    l.achse = positionen(feld(j, "achse"));
    l.inspektionslaenge = zahl(j, "inspektionslaenge");
    l.dn = zahl(j, "dn");
    l.material = text(j, "material");
    l.fliessrichtung = text(j, "fliessrichtung");
    l.richtungQuelle = text(j, "richtungQuelle");
    l.richtungHinweis = text(j, "richtungHinweis");
    l.feststellungen = liste<Feststellung>(j, "feststellungen", lies_feststellung);
    // Copied unparsed; anything but an array leaves it JSON null.
    if (const json* w = feld(j, "wechsel"); w && w->is_array()) l.wechsel = *w;
    l.abzweige = liste<Abzweig>(j, "abzweige", lies_abzweig);
    l.videos = liste<Video>(j, "videos", lies_video);
    return l;
}

Schacht lies_schacht(const json& j) {
    Schacht s;
    s.name = text(j, "name").value_or("");
    if (const json* m = feld(j, "mitte")) s.mitte = position(*m).value_or(Position{});
    s.radius = zahl(j, "radius").value_or(0);
    s.sohle = zahl(j, "sohle").value_or(0);
    return s;
}

}  // namespace

std::expected<Projektbeschreibung, std::string> lies_projekt(std::string_view json_text) {
    json j;
    try {
        j = json::parse(json_text);
    } catch (const json::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    Projektbeschreibung p;
    p.name = text(j, "name");
    p.leitungen = liste<Leitung>(j, "leitungen", lies_leitung);
    p.schaechte = liste<Schacht>(j, "schaechte", lies_schacht);
    // An outline that is no array still adds an empty entry, so positions here match those in the
    // raw array.
    if (const json* g = feld(j, "gebaeude"); g && g->is_array())
        for (const auto& umriss : *g) p.gebaeude.push_back(positionen(&umriss));
    // Must stay last, because the move empties j.
    p.roh = std::move(j);
    return p;
}

}  // namespace rvformat
