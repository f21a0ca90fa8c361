#pragma once
// Reading the head of an HTTP/1.x request: request line and header fields.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "lesedienst/bediene.hpp"

namespace dienst {

// Largest request head accepted (request line and all header fields).
inline constexpr std::size_t KOPF_HOECHSTENS = 64 * 1024;

struct HttpAnfrage {
    std::string methode;
    std::string ziel;  // origin form as received: "/rv/e/a%2Fb.mp4?x"
    int version = 11;  // 10 or 11
    lesedienst::Kopfzeilen kopfzeilen;
};

// The head without its closing empty line. A failure carries the status to answer with.
std::expected<HttpAnfrage, int> lies_anfragekopf(std::string_view kopf);

// Whether the connection stays open after the answer.
bool halte_offen(const HttpAnfrage& anfrage);

}  // namespace dienst
