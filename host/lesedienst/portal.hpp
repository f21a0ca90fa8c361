#pragma once
// Project files on the Auftragsplaner, read over HTTP with byte ranges: the client of one
// portal project, the check of each answer, and opening a link.
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lesedienst/projekt.hpp"

namespace lesedienst {

inline constexpr std::string_view TEXT_LINK_ABGELAUFEN =
    "Der Link ist abgelaufen oder ungültig. Bitte im Auftragsplaner erneut auf „Im Rovena Viewer öffnen“ tippen.";
inline constexpr std::string_view TEXT_KEINE_GROESSE = "Der Auftragsplaner nennt keine Dateigröße.";
inline constexpr std::string_view TEXT_KEINE_TEILSTUECKE = "Der Auftragsplaner liefert keine Teilstücke.";
inline constexpr std::string_view TEXT_PORTAL_KUERZER = "Datei im Auftragsplaner ist kürzer als erwartet.";

// The portal's host-name suffix this program accepts; fixed when it is built.
std::string_view portal_endung();

// How the client talks to the portal. The program always uses the defaults; only a test
// process can hand in others (its own CA, a shorter wait), there is no switch for a user's run.
struct Portaleinstellungen {
    long verbindungsgrenze_s = 15;  // connecting, TLS handshake included
    long lesegrenze_s = 90;         // longest wait for data on an open connection; no overall limit
    int weiterleitungen = 5;
    std::string ca_datei;           // empty: the system's trusted certificates
};

// What one request brought, as far as the portal's messages need it.
struct Portalantwort {
    std::optional<std::string> verbindungsfehler;  // no valid answer came: the client's error text
    long status = 0;
    std::optional<std::string> content_range;
    std::optional<std::string> abbruch;  // the connection broke while the body was read
    std::size_t koerper = 0;             // body bytes taken into the caller's buffer
};

// The answer for further use, or the portal's message for a failed request, 403 and other
// statuses from 400 on.
std::expected<Portalantwort, std::string> pruefe_antwort(Portalantwort antwort);

// The HTTP client of one portal project. Requests of any number of threads run at once, each
// on a handle of its own from a pool, so a connection is kept open and used again for the
// next request; name lookups and TLS sessions are shared among the handles.
class Portalclient {
public:
    static std::expected<std::shared_ptr<Portalclient>, std::string> erzeuge(std::string adresse,
                                                                              Portaleinstellungen einstellungen);
    ~Portalclient();
    Portalclient(const Portalclient&) = delete;
    Portalclient& operator=(const Portalclient&) = delete;

    // GET with Range "bytes={erstes}-{letztes}". The body of a 206 goes into `ziel`, at most
    // its size; any other body is not kept. Redirects are followed as the link rules allow.
    Portalantwort hole(std::uint64_t erstes, std::uint64_t letztes, std::span<std::byte> ziel);

private:
    struct Geteilt;
    Portalclient(std::string adresse, Portaleinstellungen einstellungen, std::unique_ptr<Geteilt> geteilt);
    void* nimm_griff();
    void gib_zurueck(void* griff);

    std::string adresse_;
    Portaleinstellungen einstellungen_;
    std::unique_ptr<Geteilt> geteilt_;
    std::mutex pool_sperre_;
    std::vector<void*> pool_;
};

// Exactly `ziel.size()` bytes from `offset` on: the whole rest in one request, again from where
// an answer ended if the portal delivered fewer bytes.
std::expected<void, std::string> lies_portal(const Portal& portal, std::uint64_t offset, std::span<std::byte> ziel);

// Opens a portal link: checks it, learns the file's size and indexes the container from its
// tail and central directory. A refused link sends no request.
std::expected<Projekt, std::string> oeffne_link(const std::string& text, const Portaleinstellungen& einstellungen);

}  // namespace lesedienst
