/*
 * Walks byte strings sequence by sequence with one shared validator. Conversion to text copies
 * valid sequences and puts a replacement character for each invalid stretch; the plain check stops
 * at the first invalid one. Both loops end because each step advances by at least one byte.
 */
#include "format/utf8.hpp"

#include <cstdint>

namespace rvformat {
namespace {

constexpr std::string_view ERSATZ = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at position i, or 0 with `ungueltig` set to the number of
// bytes that form the maximal invalid subpart (at least 1).
std::size_t sequenz(std::string_view s, std::size_t i, std::size_t& ungueltig) {
    const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t c = b(i);
    ungueltig = 1;
    if (c < 0x80) return 1;
    std::size_t laenge;
    // The second byte has a narrower range after some lead bytes: E0 and F0 exclude overlong
    // forms, ED excludes surrogates, F4 excludes values above U+10FFFF.
    std::uint8_t unten = 0x80, oben = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        laenge = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        laenge = 3;
        if (c == 0xE0) unten = 0xA0;
        if (c == 0xED) oben = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        laenge = 4;
        if (c == 0xF0) unten = 0x90;
        if (c == 0xF4) oben = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < laenge; ++k) {
        if (i + k >= s.size()) return 0;
        const std::uint8_t f = b(i + k);
        const std::uint8_t u = k == 1 ? unten : 0x80;
        const std::uint8_t o = k == 1 ? oben : 0xBF;
        if (f < u || f > o) return 0;
        // Counts the bytes accepted so far. E2 82 followed by 41 gives 2, so one replacement
        // stands for both bytes and the 41 is read afresh as "A".
        ungueltig = k + 1;
    }
    return laenge;
}

}  // namespace

std::string als_text(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t ungueltig = 0;
        const std::size_t n = sequenz(bytes, i, ungueltig);
        if (n > 0) {
            text.append(bytes.substr(i, n));
            i += n;
        } else {
            text.append(ERSATZ);
            i += ungueltig;
        }
    }
    return text;
}

bool ist_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t ungueltig = 0;
        const std::size_t n = sequenz(bytes, i, ungueltig);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace rvformat
