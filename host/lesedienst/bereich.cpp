/*
 * Turns HTTP range text into inclusive byte ranges, in both directions: the Range value of a
 * request, fitted to the entry's size and the caps, and the Content-Range value of an answer. The
 * parsers trim blanks around their numbers and pass the digits to one overflow-checked reader.
 * Text they cannot use gives an empty optional, without a reason. No state is kept between calls.
 */
#include "lesedienst/bereich.hpp"

#include <algorithm>

namespace lesedienst {
namespace {

std::string_view trimme(std::string_view s) {
    constexpr std::string_view leer = " \t\r\n\f\v";
    const auto anfang = s.find_first_not_of(leer);
    if (anfang == std::string_view::npos) return {};
    return s.substr(anfang, s.find_last_not_of(leer) - anfang + 1);
}

}  // namespace

std::optional<std::uint64_t> dezimalzahl(std::string_view s) {
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t wert = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::uint64_t ziffer = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, since unsigned overflow would wrap silently:
        // 18446744073709551615 still passes, while 18446744073709551616 is refused at its last
        // digit.
        if (wert > (UINT64_MAX - ziffer) / 10) return std::nullopt;
        wert = wert * 10 + ziffer;
    }
    return wert;
}

std::optional<std::uint64_t> gesamtlaenge(std::string_view content_range) {
    const auto strich = content_range.rfind('/');
    if (strich != std::string_view::npos) content_range.remove_prefix(strich + 1);
    return dezimalzahl(trimme(content_range));
}

std::optional<Bereich> bereich_aus_content_range(std::string_view content_range) {
    content_range = trimme(content_range);
    constexpr std::string_view einheit = "bytes";
    // The size test comes first so that the character after the unit can be indexed. That
    // character must be a blank, which refuses "bytes=0-9".
    if (content_range.size() <= einheit.size() || content_range.substr(0, einheit.size()) != einheit ||
        (content_range[einheit.size()] != ' ' && content_range[einheit.size()] != '\t'))
        return std::nullopt;
    content_range.remove_prefix(einheit.size());
    content_range = content_range.substr(0, content_range.find('/'));
    const auto strich = content_range.find('-');
    if (strich == std::string_view::npos) return std::nullopt;
    const auto erstes = dezimalzahl(trimme(content_range.substr(0, strich)));
    const auto letztes = dezimalzahl(trimme(content_range.substr(strich + 1)));
    if (!erstes || !letztes || *letztes < *erstes) return std::nullopt;
    return Bereich{*erstes, *letztes};
}

std::optional<Bereich> bereich_aus_range(std::string_view wert, std::uint64_t G, const Kappen& kappen) {
    wert = trimme(wert);
    constexpr std::string_view praefix = "bytes=";
    if (!wert.starts_with(praefix)) return std::nullopt;
    wert.remove_prefix(praefix.size());
    wert = wert.substr(0, wert.find(','));

    const auto strich = wert.find('-');
    if (strich == std::string_view::npos) return std::nullopt;
    const std::string_view vorne = trimme(wert.substr(0, strich));
    const std::string_view hinten = trimme(wert.substr(strich + 1));
    // Without this, G - 1 below would wrap to the largest number and an empty entry would seem to
    // have bytes.
    if (G == 0) return std::nullopt;

    std::uint64_t erstes = 0;
    std::uint64_t grenze = G - 1;
    std::uint64_t kappe = kappen.bereich;
    // Suffix form: with G = 1000, "-200" starts at 800 and "-5000" at 0. The cap counts from that
    // start, so a shortened suffix loses its end.
    if (vorne.empty()) {
        const auto n = dezimalzahl(hinten);
        if (!n || *n == 0) return std::nullopt;
        erstes = *n > G ? 0 : G - *n;
    } else {
        const auto a = dezimalzahl(vorne);
        if (!a || *a > G - 1) return std::nullopt;
        erstes = *a;
        if (hinten.empty()) {
            kappe = kappen.offen;
        } else {
            const auto b = dezimalzahl(hinten);
            if (!b || *b < erstes) return std::nullopt;
            grenze = std::min(*b, G - 1);
        }
    }
    // Saturates instead of wrapping: uncapped with erstes = 500, the sum would overflow, so
    // UINT64_MAX stands in and grenze decides. A cap of 4194304 from 0 ends at 4194303. Caps must
    // be at least 1.
    const std::uint64_t bis_kappe = erstes > UINT64_MAX - (kappe - 1) ? UINT64_MAX : erstes + (kappe - 1);
    const std::uint64_t letztes = std::min(grenze, bis_kappe);
    return Bereich{erstes, letztes};
}

}  // namespace lesedienst
