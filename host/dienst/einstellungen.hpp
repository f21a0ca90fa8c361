#pragma once
// What the loopback server serves and where.
#include <chrono>
#include <cstddef>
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
    // A connection waiting for a request (new, or kept alive after an answer) is closed after
    // this without a word.
    std::chrono::milliseconds leerlauf{60'000};
    // A request head must be complete this long after its first byte arrived; a client that
    // sends it byte by byte would otherwise hold its connection for as long as it likes.
    std::chrono::milliseconds kopf_frist{10'000};
    // And from this long after its first byte on, it must have come at no less than
    // `kopf_mindestrate` bytes per second on average: a browser on this machine sends its head
    // at once, so a head that trickles is closed with 408 long before `kopf_frist`.
    std::chrono::milliseconds kopf_schonfrist{1'000};
    std::size_t kopf_mindestrate = 1024;
    // Connections held at once, each a descriptor; only those being answered hold a thread.
    // When all are taken, the longest idle one gives way for a new one, then the head that has
    // been arriving longest; only when every one is being answered does a new one get a short
    // 503 answer. Lowered at start when the open-files limit is smaller.
    int hoechstens_verbindungen = 1024;
    // The reading endpoint, its entries streamed; tests may put their own in its place.
    std::function<http::Antwort(const http::Anfrage&)> endpunkt = [](const http::Anfrage& anfrage) {
        return lesedienst::bediene(anfrage, lesedienst::Lieferung::Strom);
    };
};

}  // namespace dienst
