/*
 * Converts trimmed text into numbers, clock positions and dates without regard to the locale, with
 * uhrzeit built on zahl.
 */
#include "zahl.hpp"

#include <charconv>
#include <cmath>

#include "xml_strom.hpp"

namespace rvimport {

std::optional<double> zahl(std::string_view text) {
    std::string s(getrimmt(text));
    if (s.empty() || s.size() > 64) return std::nullopt;
    // std::from_chars knows only the point. "1.234,5" becomes "1.234.5", where parsing stops at
    // the second point, before `ende`, so it is refused.
    for (char& c : s)
        if (c == ',') c = '.';
    double wert = 0;
    const char* ende = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), ende, wert);
    if (ec != std::errc() || p != ende || !std::isfinite(wert)) return std::nullopt;
    return wert;
}

std::optional<int> uhrzeit(std::string_view text) {
    auto w = zahl(text);
    // "3,5" is a valid number but not a whole one, so it gives nothing.
    if (!w || *w != std::floor(*w) || *w < 1 || *w > 12) return std::nullopt;
    return static_cast<int>(*w);
}

std::string isoDatum(std::string_view text) {
    std::string_view t = getrimmt(text);
    auto ziffern = [](std::string_view s) {
        for (char c : s)
            if (c < '0' || c > '9') return false;
        return true;
    };
    // The length is tested first, so the fixed positions after it exist.
    if (t.size() == 10 && t[2] == '.' && t[5] == '.' && ziffern(t.substr(0, 2)) && ziffern(t.substr(3, 2)) &&
        ziffern(t.substr(6, 4)))
        return std::string(t.substr(6, 4)) + "-" + std::string(t.substr(3, 2)) + "-" + std::string(t.substr(0, 2));
    return std::string(t);
}

}  // namespace rvimport
