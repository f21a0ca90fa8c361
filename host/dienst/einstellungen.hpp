#pragma once
// What the loopback server serves and where.
#include <cstdint>
#include <functional>
#include <string>

#include "lesedienst/bediene.hpp"

namespace dienst {

struct Einstellungen {
    std::uint16_t port = 0;      // 0: the system picks a free port
    std::string praefix = "/rv"; // the reading endpoint answers below it: "/rv/index", "/rv/e/…"
    bool seite = false;          // also the embedded page at "/" ("/" is "/index.html")
    std::string richtlinie;      // Content-Security-Policy sent with /index.html
    // Refuse requests whose Origin header names another site. For the serve mode, where the
    // page itself comes from this server: the endpoint allows every origin (CORS "*"), so
    // without this any web site open in the same browser could read the project.
    bool nur_eigene_herkunft = false;
    // The reading endpoint, its entries streamed; tests may put their own in its place.
    std::function<http::Antwort(const http::Anfrage&)> endpunkt = [](const http::Anfrage& anfrage) {
        return lesedienst::bediene(anfrage, lesedienst::Lieferung::Strom);
    };
};

}  // namespace dienst
