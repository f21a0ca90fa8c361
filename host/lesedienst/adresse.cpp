#include "lesedienst/adresse.hpp"

#include <array>
#include <utility>

#include "format/utf8.hpp"

namespace lesedienst {
namespace {

int hexwert(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char klein(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string_view nur_pfad(std::string_view pfad) { return pfad.substr(0, pfad.find_first_of("?#")); }

std::string entschluessle_name(std::string_view kodiert) {
    std::string bytes;
    bytes.reserve(kodiert.size());
    for (std::size_t i = 0; i < kodiert.size(); ++i) {
        if (kodiert[i] == '%' && i + 2 < kodiert.size() && hexwert(kodiert[i + 1]) >= 0 &&
            hexwert(kodiert[i + 2]) >= 0) {
            bytes.push_back(static_cast<char>(hexwert(kodiert[i + 1]) * 16 + hexwert(kodiert[i + 2])));
            i += 2;
        } else {
            bytes.push_back(kodiert[i]);
        }
    }
    return rvformat::als_text(bytes);
}

std::string_view inhaltstyp(std::string_view name) {
    const auto punkt = name.rfind('.');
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
