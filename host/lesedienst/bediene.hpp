#pragma once
// The page's reading endpoint: one request record in, one answer record out.
// Called on its own thread per request; it never throws, every problem is an answer.
#include <string_view>

#include "http/anfrage.hpp"
#include "http/antwort.hpp"

namespace lesedienst {

// The request's path is the part below the endpoint's base: "/index", "/e/a%2Fb.mp4?x".
http::Antwort bediene(const http::Anfrage& anfrage);

// An answer with the four headers every answer carries (cross-origin reading, no caching).
http::Antwort grundantwort(int status);

// The error answer {"fehler": text} with the four common headers.
http::Antwort fehlerantwort(int status, std::string_view text);

}  // namespace lesedienst
