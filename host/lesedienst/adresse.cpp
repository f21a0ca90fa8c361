/*
 * Takes request addresses apart and derives a content type from an entry's name, using text alone
 * and no file access.
 */
#include "lesedienst/adresse.hpp"

#include <array>
#include <utility>

#include "format/prozent.hpp"
#include "format/utf8.hpp"

namespace lesedienst {
namespace {

char klein(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Without "?" or "#" the search gives npos and the whole path is kept. The result points into the
// caller's text, which must outlive it.
std::string_view nur_pfad(std::string_view pfad) { return pfad.substr(0, pfad.find_first_of("?#")); }

std::string entschluessle_name(std::string_view kodiert) {
    // Decoding goes first: before it, "%FF" is plain ASCII and the repair would miss the bad byte.
    return rvformat::als_text(rvformat::prozent_dekodiert(kodiert));
}

std::string_view inhaltstyp(std::string_view name) {
    const auto punkt = name.rfind('.');
    // A name without a dot is compared whole, so an entry called "json" counts as JSON.
    const std::string_view endung_roh = punkt == std::string_view::npos ? name : name.substr(punkt + 1);
    std::string endung;
    for (const char c : endung_roh) endung.push_back(klein(c));
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> typen{{
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"png", "image/png"},
        {"webp", "image/webp"},
        {"bmp", "image/bmp"},
        {"gif", "image/gif"},
        {"mp4", "video/mp4"},
        {"json", "application/json"},
    }};
    for (const auto& [e, typ] : typen)
        if (endung == e) return typ;
    return "application/octet-stream";
}

}  // namespace lesedienst
