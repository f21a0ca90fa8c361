#pragma once
// A body that is read from its source piece by piece while it is sent, instead of being held
// whole: the sender keeps one piece in memory, and a slow reader slows the reading down through
// the socket's back-pressure. Whoever sends it owns the piece buffer and decides what to do
// when a piece cannot be read (the status line has gone out by then).
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>

namespace http {

struct Koerperstrom {
    std::uint64_t laenge = 0;  // the body's length, as Content-Length names it
    std::size_t stueck = 0;    // bytes read at once: what one piece in flight costs
    // Fills `ziel` completely with the body's bytes from `ab` on, or gives the German reason
    // why not. Called from the sending thread only, piece after piece.
    std::function<std::expected<void, std::string>(std::uint64_t ab, std::span<std::byte> ziel)> lies;
};

// The whole body in one piece, for a receiver that takes a body only whole. Out of memory
// throws std::bad_alloc like any allocation.
std::expected<std::string, std::string> lies_ganz(const Koerperstrom& strom);

}  // namespace http
