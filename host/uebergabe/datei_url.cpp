/*
 * Converts between absolute paths and file URLs, and cuts a path down to a name for display.
 * datei_url escapes "?", "#" and "%" inside a path, which is why pfad_aus_datei_url can take the
 * first bare "?" or "#" as the path's end.
 */
#include "uebergabe/datei_url.hpp"

#include <cctype>

#include "format/prozent.hpp"
#include "format/utf8.hpp"
#include "uebergabe/url_schema.hpp"

namespace uebergabe {

namespace {

bool gleich_ohne_gross(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts are needed because std::tolower is undefined for negative values, which a
        // plain char can hold.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> pfad_aus_datei_url(std::string_view url) {
    const std::string normal = url_normal(url);
    if (url_schema(normal) != "file") return std::nullopt;
    std::string_view rest = std::string_view(normal).substr(5);
    // Query and fragment are no part of a file's path.
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto ende = rest.find('/');
        const std::string_view host = rest.substr(0, ende);
        if (!host.empty() && !gleich_ohne_gross(host, "localhost")) return std::nullopt;
        if (ende == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(ende);
    }
    if (!rest.starts_with('/')) return std::nullopt;
    // Decoding comes after the cut at "?" and "#", so that an encoded "%23" stays part of the file
    // name.
    std::string pfad = rvformat::prozent_dekodiert(rest);
    if (pfad.find('\0') != std::string::npos) return std::nullopt;
    return pfad;
}

std::string datei_url(std::string_view absoluter_pfad) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char zeichen : absoluter_pfad) {
        const auto c = static_cast<unsigned char>(zeichen);
        // std::isalnum follows the locale and may accept bytes from 0x80 up; the second test makes
        // sure those are encoded.
        if (std::isalnum(c) && c < 0x80) {
            url += zeichen;
        } else if (c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url += zeichen;
        } else {
            url += '%';
            // High half first: a space, 0x20, becomes "%20".
            url += HEX[c >> 4];
            url += HEX[c & 0x0F];
        }
    }
    return url;
}

std::string anzeigename(std::string_view pfad) {
    // Trailing separators and "." components name the same file: "a/b/." and "a/b/" are "b".
    for (;;) {
        // The size test keeps a lone "/" and guards back() against the empty view that "/." leaves
        // behind.
        if (pfad.size() > 1 && pfad.back() == '/') {
            pfad.remove_suffix(1);
        } else if (pfad.ends_with("/.")) {
            pfad.remove_suffix(2);
        } else {
            break;
        }
    }
    const auto schnitt = pfad.rfind('/');
    std::string_view letzter = schnitt == std::string_view::npos ? pfad : pfad.substr(schnitt + 1);
    // These name a folder only by its position, so they give no name to show.
    if (letzter == "." || letzter == "..") letzter = {};
    return rvformat::als_text(letzter);
}

}  // namespace uebergabe
