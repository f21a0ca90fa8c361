#pragma once
// The page's reading endpoint: one request record in, one answer record out.
// Called on its own thread per request; it never throws, every problem is an answer.
#include <cstddef>
#include <string_view>

#include "http/anfrage.hpp"
#include "http/antwort.hpp"

namespace lesedienst {

// How an entry's bytes travel in the answer.
//   Ganz:  read whole into the answer's body, within the caps (bereich.hpp). For the rv scheme,
//          whose reader pulls a body without back-pressure.
//   Strom: streamed by the sender piece by piece (http::Koerperstrom), without caps: a request
//          without Range gets the whole entry, bytes=a- everything to the end. For the loopback
//          server, where the socket gives back-pressure.
enum class Lieferung { Ganz, Strom };

// Bytes of a streamed entry read at once: one piece per connection is held in memory, so
// that a few hundred slow readers cost the host tens of megabytes, not hundreds.
inline constexpr std::size_t STROM_STUECK = 64 * 1024;

// The same for an entry of a portal project. Its bytes arrive over a connection of its own and
// go from it straight into the piece; a larger piece pauses the portal's transfer less often,
// and each pause copies what the connection had delivered beyond the piece.
inline constexpr std::size_t PORTAL_STROM_STUECK = 256 * 1024;

// The answer, status 503, when a request finds no memory for its work.
inline constexpr std::string_view TEXT_KEIN_SPEICHER =
    "Zu wenig Arbeitsspeicher für diese Anfrage. Bitte gleich noch einmal versuchen.";

// The request's path is the part below the endpoint's base: "/index", "/e/a%2Fb.mp4?x".
http::Antwort bediene(const http::Anfrage& anfrage, Lieferung lieferung);

// An answer with the headers every answer carries (cross-origin reading, no caching, no
// guessing of types).
http::Antwort grundantwort(int status);

// The error answer {"fehler": text} with the common headers.
http::Antwort fehlerantwort(int status, std::string_view text);

}  // namespace lesedienst
