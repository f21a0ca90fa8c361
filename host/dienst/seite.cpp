#include "dienst/seite.hpp"

#include "assets/assets.hpp"
#include "dienst/http_antwort.hpp"

namespace dienst {

lesedienst::Antwort liefere_seite(std::string_view methode, std::string_view pfad,
                                  std::string_view richtlinie) {
    if (methode == "OPTIONS") {
        lesedienst::Antwort antwort;
        antwort.status = 204;
        antwort.kopfzeilen = {{"Allow", "GET, HEAD, OPTIONS"}};
        return antwort;
    }
    if (methode != "GET" && methode != "HEAD") {
        auto antwort = fehler(405, "Methode nicht erlaubt");
        antwort.kopfzeilen.emplace_back("Allow", "GET, HEAD, OPTIONS");
        return antwort;
    }
    if (pfad == "/") pfad = "/index.html";
    const assets::Asset* asset = assets::finde(pfad);
    if (!asset) return fehler(404, "Unbekannte Adresse");
    auto inhalt = assets::entpacke(*asset);
    if (!inhalt) return fehler(500, inhalt.error());

    lesedienst::Antwort antwort;
    antwort.kopfzeilen = {{"Content-Type", std::string(assets::inhaltstyp(pfad))},
                          {"Content-Length", std::to_string(inhalt->size())},
                          {"X-Content-Type-Options", "nosniff"},
                          {"Cache-Control", "no-cache"}};
    if (pfad == "/index.html")
        antwort.kopfzeilen.emplace_back("Content-Security-Policy", std::string(richtlinie));
    if (methode == "GET") antwort.koerper = std::move(*inhalt);
    return antwort;
}

}  // namespace dienst
