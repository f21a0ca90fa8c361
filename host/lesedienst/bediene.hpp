#pragma once
// The page's reading endpoint: one request record in, one answer record out.
// Called on its own thread per request; it never throws, every problem is an answer.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lesedienst {

using Kopfzeilen = std::vector<std::pair<std::string, std::string>>;

struct Anfrage {
    std::string methode;       // "GET", "HEAD", "OPTIONS", …
    std::string pfad;          // below the endpoint's base, still percent-encoded: "/index", "/e/a%2Fb.mp4?x"
    Kopfzeilen kopfzeilen;     // as received; names are compared without regard to case
};

struct Antwort {
    int status = 200;
    Kopfzeilen kopfzeilen;
    std::string koerper;
};

Antwort bediene(const Anfrage& anfrage);

// Value of the first header with this name (case-insensitive), or nullptr.
const std::string* kopfwert(const Kopfzeilen& kopfzeilen, std::string_view name);

// An answer with the four headers every answer carries (cross-origin reading, no caching).
Antwort grundantwort(int status);

// grundantwort plus Content-Type "application/json" and the body {"fehler": text}.
Antwort fehlerantwort(int status, std::string_view text);

}  // namespace lesedienst
