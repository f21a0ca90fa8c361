#include "dienst/seite.hpp"

#include "assets/assets.hpp"
#include "http/fehlerantwort.hpp"

namespace dienst {

http::Antwort liefere_seite(std::string_view methode, std::string_view pfad, std::string_view richtlinie) {
    if (methode == "OPTIONS") {
        http::Antwort antwort;
        antwort.status = 204;
        antwort.kopfzeilen = {{"Allow", "GET, HEAD, OPTIONS"}};
        return antwort;
    }
    if (methode != "GET" && methode != "HEAD") {
        auto antwort = http::fehlerantwort(405, "Methode nicht erlaubt");
        antwort.kopfzeilen.emplace("Allow", "GET, HEAD, OPTIONS");
        return antwort;
    }
    if (pfad == "/") pfad = "/index.html";
    const assets::Asset* asset = assets::finde(pfad);
    if (!asset) return http::fehlerantwort(404, "Unbekannte Adresse");
    auto inhalt = assets::entpacke(*asset);
    if (!inhalt) return http::fehlerantwort(500, inhalt.error());

    http::Antwort antwort;
    antwort.kopfzeilen = {{"Content-Type", std::string(assets::inhaltstyp(pfad))},
                          {"Content-Length", std::to_string(inhalt->size())},
                          {"X-Content-Type-Options", "nosniff"},
                          {"Cache-Control", "no-cache"}};
    if (pfad == "/index.html")
        antwort.kopfzeilen.emplace("Content-Security-Policy", std::string(richtlinie));
    if (methode == "GET") antwort.koerper = std::move(*inhalt);
    return antwort;
}

}  // namespace dienst
