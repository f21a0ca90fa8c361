/*
 * Looks up embedded files in the sorted table, unpacks them with Brotli and names their content
 * type. A caller takes the pointer from finde and hands that same object on to geteilt, which
 * works out a slot from its address. The slots are shared by all threads under one mutex; entpacke
 * keeps no state.
 */
#include "assets/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace assets {

const Asset* finde(std::string_view pfad) {
    const auto alle = tabelle();
    // Needs the table sorted by path. The search yields the first path not less than pfad, so a
    // missing path lands on its successor and equality is checked next.
    const auto it = std::lower_bound(alle.begin(), alle.end(), pfad,
                                     [](const Asset& a, std::string_view p) { return a.pfad < p; });
    if (it == alle.end() || it->pfad != pfad) return nullptr;
    return &*it;
}

std::expected<std::string, std::string> entpacke(const Asset& asset) {
    std::string inhalt(asset.groesse, '\0');
    // Goes in as the buffer's capacity and comes out as the bytes written, so content shorter than
    // groesse is refused instead of ending in zero bytes.
    std::size_t laenge = inhalt.size();
    const auto ergebnis = BrotliDecoderDecompress(
        asset.brotli.size(), asset.brotli.data(), &laenge, reinterpret_cast<uint8_t*>(inhalt.data()));
    if (ergebnis != BROTLI_DECODER_RESULT_SUCCESS || laenge != asset.groesse)
        return std::unexpected("Eingebettete Datei ist beschädigt: " + std::string(asset.pfad));
    return inhalt;
}

std::expected<std::shared_ptr<const std::string>, std::string> geteilt(const Asset& asset) {
    static std::mutex sperre;
    static std::vector<std::weak_ptr<const std::string>> offen(tabelle().size());
    // Valid only for an element of tabelle() itself, not for a copy of one.
    const auto platz = static_cast<std::size_t>(&asset - tabelle().data());
    {
        std::lock_guard lock(sperre);
        if (auto da = offen.at(platz).lock()) return da;
    }
    // Decoded outside the lock, so that one large file holds up no other; of two made at once,
    // the first one kept wins.
    auto inhalt = entpacke(asset);
    if (!inhalt) return std::unexpected(inhalt.error());
    auto neu = std::make_shared<const std::string>(std::move(*inhalt));
    std::lock_guard lock(sperre);
    if (auto da = offen[platz].lock()) return da;
    offen[platz] = neu;
    return neu;
}

std::string_view inhaltstyp(std::string_view pfad) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0: the whole path is the name.
    const auto name = pfad.substr(pfad.rfind('/') + 1);
    const auto punkt = name.rfind('.');
    const auto endung = punkt == std::string_view::npos ? std::string_view{} : name.substr(punkt + 1);
    if (endung == "html") return "text/html; charset=utf-8";
    if (endung == "js" || endung == "mjs") return "text/javascript; charset=utf-8";
    if (endung == "css") return "text/css; charset=utf-8";
    if (endung == "json") return "application/json";
    if (endung == "svg") return "image/svg+xml";
    if (endung == "ttf") return "font/ttf";
    if (endung == "pfb") return "application/x-font-type1";
    if (endung == "txt" || name == "LICENSE" || name.starts_with("LICENSE_"))
        return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

}  // namespace assets
