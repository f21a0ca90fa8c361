#include "dienst/seite.hpp"

#include <cstring>

#include "assets/assets.hpp"
#include "http/fehlerantwort.hpp"
#include "lesedienst/bediene.hpp"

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
    // Browsers ask for /favicon.ico on every load whatever the page names: it is the
    // application's icon, with the type of what it is.
    if (pfad == "/favicon.ico") pfad = "/favicon.svg";
    const assets::Asset* asset = assets::finde(pfad);
    if (!asset) return http::fehlerantwort(404, "Unbekannte Adresse");
    auto inhalt = assets::geteilt(*asset);
    if (!inhalt) return http::fehlerantwort(500, inhalt.error());
    const std::uint64_t laenge = (*inhalt)->size();

    http::Antwort antwort;
    antwort.kopfzeilen = {{"Content-Type", std::string(assets::inhaltstyp(pfad))},
                          {"Content-Length", std::to_string(laenge)},
                          {"X-Content-Type-Options", "nosniff"},
                          {"Cache-Control", "no-cache"}};
    if (pfad == "/index.html")
        antwort.kopfzeilen.emplace("Content-Security-Policy", std::string(richtlinie));
    // Sent piece by piece from the one decoded copy: a slow reader holds a piece, not a file.
    if (methode == "GET")
        antwort.strom = http::Koerperstrom{
            laenge, lesedienst::STROM_STUECK,
            [inhalt = std::move(*inhalt)](std::uint64_t ab, std::span<std::byte> ziel) -> std::expected<void, std::string> {
                if (ab > inhalt->size() || ziel.size() > inhalt->size() - ab)
                    return std::unexpected("Über das Ende der Datei hinaus gelesen");
                std::memcpy(ziel.data(), inhalt->data() + ab, ziel.size());
                return {};
            }};
    return antwort;
}

}  // namespace dienst
