#pragma once
// Reading the head of an HTTP/1.x request: request line and header fields.
#include <cstddef>
#include <expected>
#include <string_view>

#include "http/anfrage.hpp"

namespace dienst {

// Largest request head accepted (request line and all header fields).
inline constexpr std::size_t KOPF_HOECHSTENS = 64 * 1024;

// The head without its closing empty line; the path is the request target in origin form as
// received ("/rv/e/a%2Fb.mp4?x"). A failure carries the status to answer with.
std::expected<http::Anfrage, int> lies_anfragekopf(std::string_view kopf);

// Whether the connection stays open after the answer.
bool halte_offen(const http::Anfrage& anfrage);

}  // namespace dienst
