/*
 * Builds the content security policy for the two ways of serving the page. Each public function
 * decides where scripts, project data and the command channel may come from; richtlinie adds the
 * inline script hashes and the fixed sources and joins everything into one header value.
 */
#include "assets/richtlinie.hpp"

#include <vector>

#include "assets/tabelle.hpp"

namespace assets {
namespace {

std::string quellen(std::string_view direktive, const std::vector<std::string>& liste) {
    std::string aus(direktive);
    for (const auto& q : liste) aus += " " + q;
    return aus;
}

// `skripte`: where the page's own script files come from, besides its hashed inline scripts.
std::string richtlinie(std::vector<std::string> skripte, const std::vector<std::string>& projekt,
                       const std::vector<std::string>& kanal) {
    // script-src carries no 'unsafe-inline', so an inline script whose hash is absent here does
    // not run.
    for (const auto hash : skript_hashes()) skripte.push_back("'sha256-" + std::string(hash) + "'");

    std::vector<std::string> bilder{"'self'", "blob:", "data:"};
    std::vector<std::string> medien{"'self'", "blob:"};
    std::vector<std::string> verbindungen{"'self'"};
    verbindungen.insert(verbindungen.end(), kanal.begin(), kanal.end());
    // Project sources reach images, media and connections, but not the script list.
    for (const auto& q : projekt) {
        bilder.push_back(q);
        medien.push_back(q);
        verbindungen.push_back(q);
    }
    return "default-src 'self'; " + quellen("script-src", skripte) +
           "; style-src 'self' 'unsafe-inline'; " + quellen("img-src", bilder) + "; " +
           quellen("media-src", medien) + "; " + quellen("connect-src", verbindungen) +
           "; frame-ancestors 'none'; base-uri 'none'";
}

}  // namespace

std::string richtlinie_fenster(std::uint16_t port, std::string_view kanal) {
    const std::string http = "http://127.0.0.1:" + std::to_string(port);
    std::vector<std::string> kanalquellen;
    if (!kanal.empty()) kanalquellen = {std::string(kanal) + ":", http};
    return richtlinie({"'self'"}, {"rv:", http}, kanalquellen);
}

std::string richtlinie_dienst(std::uint16_t port) {
    // Starts without 'self', which would admit every script of the origin and make the list of
    // files pointless.
    std::vector<std::string> skripte;
    for (const auto& asset : tabelle()) {
        if (!asset.pfad.ends_with(".js")) continue;
        for (const char* host : {"127.0.0.1", "localhost"})
            skripte.push_back("http://" + std::string(host) + ":" + std::to_string(port) + std::string(asset.pfad));
    }
    return richtlinie(std::move(skripte), {}, {});
}

}  // namespace assets
