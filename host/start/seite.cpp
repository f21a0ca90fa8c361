/*
 * Finds an embedded asset, unpacks it and pairs it with its content type; an unknown path gives
 * nothing, a failed unpacking a 500 with the error text.
 */
#include "start/seite.hpp"

#include "assets/assets.hpp"

namespace start {

std::optional<shell::Seitenantwort> seite(std::string_view pfad, const std::string& richtlinie) {
    // Rewritten before the lookup, so that "/" also gets the type and policy of index.html.
    if (pfad == "/" || pfad.empty()) pfad = "/index.html";
    const assets::Asset* asset = assets::finde(pfad);
    if (asset == nullptr) return std::nullopt;
    auto inhalt = assets::entpacke(*asset);
    if (!inhalt) return shell::Seitenantwort{500, "text/plain; charset=utf-8", inhalt.error(), ""};
    shell::Seitenantwort antwort;
    antwort.typ = std::string(assets::inhaltstyp(pfad));
    antwort.koerper = std::move(*inhalt);
    if (pfad == "/index.html") antwort.richtlinie = richtlinie;
    return antwort;
}

}  // namespace start
