/*
 * Collects a streamed body with a single read of its full length, ignoring the stream's piece
 * size.
 */
#include "http/koerperstrom.hpp"

namespace http {

std::expected<std::string, std::string> lies_ganz(const Koerperstrom& strom) {
    std::string ganz;
    std::expected<void, std::string> gelesen;
    const auto laenge = static_cast<std::size_t>(strom.laenge);
    // Read straight into the string, without zero-filling it first.
    ganz.resize_and_overwrite(laenge, [&](char* daten, std::size_t) -> std::size_t {
        // An empty body never calls the reader; gelesen already starts as success.
        gelesen = laenge == 0 ? gelesen : strom.lies(0, {reinterpret_cast<std::byte*>(daten), laenge});
        // Returning 0 after a failure keeps unwritten bytes out of the string.
        return gelesen ? laenge : 0;
    });
    if (!gelesen) return std::unexpected(gelesen.error());
    return ganz;
}

}  // namespace http
