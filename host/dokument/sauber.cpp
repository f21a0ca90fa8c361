/*
 * Turns a proposed name into a usable file name by working on whole code points instead of bytes.
 * The name is made valid UTF-8, decoded, filtered, trimmed and encoded again. The decoder does no
 * bounds checks of its own, so it depends on the repair that runs before it.
 */
#include "dokument/sauber.hpp"

#include <cstdint>
#include <vector>

#include "format/utf8.hpp"

namespace dokument {

namespace {

// Decodes valid UTF-8 (the input is made valid first) into code points.
std::vector<char32_t> zeichen_von(std::string_view text) {
    std::vector<char32_t> zeichen;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        int laenge = 1;
        char32_t c = b;
        if (b >= 0xF0) {
            laenge = 4;
            c = b & 0x07;
        } else if (b >= 0xE0) {
            laenge = 3;
            c = b & 0x0F;
        } else if (b >= 0xC0) {
            laenge = 2;
            c = b & 0x1F;
        }
        // Each continuation byte adds six bits: E2 82 AC starts as 0x02, becomes 0x82 and ends as
        // 0x20AC. The index i + k stays in range only because valid input never ends inside a
        // sequence.
        for (int k = 1; k < laenge; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        zeichen.push_back(c);
        i += laenge;
    }
    return zeichen;
}

void haenge_an(std::string& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool ist_verboten(char32_t c) {
    switch (c) {
        case U'\\': case U'/': case U':': case U'*': case U'?':
        case U'"': case U'<': case U'>': case U'|':
            return true;
        default:
            // Control characters up to 0x1F, DEL and 0x80 to 0x9F. NUL is among them; it would
            // otherwise end the name early wherever the path is passed as a C string.
            return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
    }
}

// The Unicode White_Space property.
bool ist_leerraum(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

template <typename Bedingung>
void schneide_raender(std::vector<char32_t>& zeichen, Bedingung weg) {
    std::size_t anfang = 0;
    std::size_t ende = zeichen.size();
    while (anfang < ende && weg(zeichen[anfang])) ++anfang;
    while (ende > anfang && weg(zeichen[ende - 1])) --ende;
    zeichen = std::vector<char32_t>(zeichen.begin() + static_cast<std::ptrdiff_t>(anfang),
                                    zeichen.begin() + static_cast<std::ptrdiff_t>(ende));
}

}  // namespace

std::string sauber(std::string_view name) {
    std::vector<char32_t> zeichen = zeichen_von(rvformat::als_text(name));
    for (auto& c : zeichen) {
        if (ist_verboten(c)) c = U'_';
    }
    // Tabs and line breaks are already "_" by now and therefore stay; what this still removes is
    // spaces such as U+0020, U+00A0 or U+3000.
    schneide_raender(zeichen, ist_leerraum);
    // Needs the white space gone first, or the dots would not be at the edge: "report.pdf. "
    // becomes "report.pdf". A name such as ".." ends up empty and gets the fallback instead of
    // meaning the parent folder.
    schneide_raender(zeichen, [](char32_t c) { return c == U'.'; });
    if (zeichen.empty()) return "Bericht.pdf";
    std::string ergebnis;
    for (const char32_t c : zeichen) haenge_an(ergebnis, c);
    return ergebnis;
}

}  // namespace dokument
