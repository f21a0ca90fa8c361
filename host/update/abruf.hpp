#pragma once
// HTTP for updates (libcurl): the small release manifest whole, the package piece by piece.
// Only http and https, at most 5 redirects, TLS certificates checked.
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>

namespace updater {

// The whole answer within 30 seconds; at most 1 MiB. The error is the HTTP client's text or
// "HTTP-Status N".
std::expected<std::string, std::string> hole_text(const std::string& url);

// The body in pieces as they arrive. `laenge` learns the announced total (Content-Length)
// before the first piece, if the server sends one; `stueck` returning an error text stops the
// download with it. Connecting may take 30 seconds, and the download stops when no byte came
// for 30 seconds; a slow line may take as long as it needs.
struct Ladeziel {
    std::function<void(std::uint64_t gesamt)> laenge;
    std::function<std::expected<void, std::string>(std::span<const char>)> stueck;
};
std::expected<void, std::string> lade(const std::string& url, const Ladeziel& ziel);

}  // namespace updater
