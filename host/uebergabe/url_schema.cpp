/*
 * Reads the scheme in front of a URL and rewrites it in lower case. Both functions trim first;
 * url_normal relies on url_schema changing letters but not their number.
 */
#include "uebergabe/url_schema.hpp"

#include <cctype>

namespace uebergabe {

namespace {

bool ist_rand(unsigned char c) { return c <= 0x20; }

std::string_view getrimmt(std::string_view url) {
    while (!url.empty() && ist_rand(static_cast<unsigned char>(url.front()))) url.remove_prefix(1);
    while (!url.empty() && ist_rand(static_cast<unsigned char>(url.back()))) url.remove_suffix(1);
    return url;
}

}  // namespace

std::optional<std::string> url_schema(std::string_view url) {
    url = getrimmt(url);
    const auto doppelpunkt = url.find(':');
    if (doppelpunkt == std::string_view::npos || doppelpunkt == 0) return std::nullopt;
    std::string schema;
    for (std::size_t i = 0; i < doppelpunkt; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        // The first character must be a letter: "3d:x" has no scheme, "x3d:x" has "x3d".
        const bool erlaubt = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!erlaubt || c >= 0x80) return std::nullopt;
        schema += static_cast<char>(std::tolower(c));
    }
    return schema;
}

std::string url_normal(std::string_view url) {
    url = getrimmt(url);
    const auto schema = url_schema(url);
    if (!schema) return std::string(url);
    // Lowering keeps the length, so the rest starts at the same offset: "ROVENA:Ab" becomes
    // "rovena:Ab".
    return *schema + std::string(url.substr(schema->size()));
}

}  // namespace uebergabe
