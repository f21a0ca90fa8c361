#pragma once
// What the loopback server serves and where.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "lesedienst/bediene.hpp"

namespace dienst {

struct Einstellungen {
    std::uint16_t port = 0;      // 0: the system picks a free port
    std::string praefix = "/rv"; // the reading endpoint answers below it: "/rv/index", "/rv/e/…"
    bool seite = false;          // also the embedded page at "/" ("/" is "/index.html")
    // The Content-Security-Policy sent with /index.html, made from the port the server got.
    std::function<std::string(std::uint16_t port)> richtlinie;
    // Refuse requests whose Origin header names another site. For the serve mode, where the
    // page itself comes from this server: the endpoint allows every origin (CORS "*"), so
    // without this any web site open in the same browser could read the project.
    bool nur_eigene_herkunft = false;
    // A request head must be complete this long after its first byte arrived; a client that
    // sends it byte by byte would otherwise hold its connection and thread for as long as it
    // likes.
    std::chrono::milliseconds kopf_frist{10'000};
    // Connections served at once; each holds a thread and a descriptor. Further ones get a
    // short 503 answer and are closed. Lowered at start when the open-files limit is smaller.
    int hoechstens_verbindungen = 1024;
    // The reading endpoint, its entries streamed; tests may put their own in its place.
    std::function<http::Antwort(const http::Anfrage&)> endpunkt = [](const http::Anfrage& anfrage) {
        return lesedienst::bediene(anfrage, lesedienst::Lieferung::Strom);
    };
};

}  // namespace dienst
