/*
 * Decodes in a single pass from left to right, so decoded bytes are not examined again: "%2541"
 * becomes "%41", not "A".
 */
#include "format/prozent.hpp"

namespace rvformat {
namespace {

int hexwert(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string prozent_dekodiert(std::string_view kodiert) {
    std::string bytes;
    bytes.reserve(kodiert.size());
    for (std::size_t i = 0; i < kodiert.size(); ++i) {
        // Both digits must lie inside the text; a "%" too near the end falls through and is
        // copied.
        if (kodiert[i] == '%' && i + 2 < kodiert.size()) {
            const int hoch = hexwert(kodiert[i + 1]);
            const int tief = hexwert(kodiert[i + 2]);
            if (hoch >= 0 && tief >= 0) {
                bytes.push_back(static_cast<char>(hoch * 16 + tief));
                // Together with the loop's own step this passes all three characters.
                i += 2;
                continue;
            }
        }
        bytes.push_back(kodiert[i]);
    }
    return bytes;
}

}  // namespace rvformat
