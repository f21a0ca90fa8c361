#pragma once
// Which answer a request gets: the Host check, the reading endpoint below the prefix, the
// embedded page at "/".
#include <cstdint>

#include "dienst/einstellungen.hpp"
#include "dienst/http_anfrage.hpp"

namespace dienst {

// The Host header must name this server by its loopback address or "localhost" with its
// port, so that a page of another site whose name was pointed at 127.0.0.1 (DNS rebinding)
// cannot read through it.
bool host_erlaubt(const std::string* host, std::uint16_t port);

// The Origin header, when there is one, must be this server's own.
bool herkunft_erlaubt(const std::string* herkunft, std::uint16_t port);

http::Antwort beantworte(const http::Anfrage& anfrage, const Einstellungen& einstellungen,
                               std::uint16_t port);

}  // namespace dienst
