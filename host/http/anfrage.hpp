#pragma once
// One HTTP request as the loopback server read it or the window's scheme handed it over.
#include <string>

#include "http/kopfzeilen.hpp"

namespace http {

struct Anfrage {
    std::string methode;   // "GET", "HEAD", "OPTIONS", …
    std::string pfad;      // still percent-encoded, with its query: "/index", "/e/a%2Fb.mp4?x"
    Kopfzeilen kopfzeilen;
    int version = 11;      // HTTP/1.1; 10 for HTTP/1.0
};

}  // namespace http
