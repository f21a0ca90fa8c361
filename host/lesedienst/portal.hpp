#pragma once
// Project files on the Auftragsplaner, read over HTTP with byte ranges: the client of one
// portal project, the check of each answer, and opening a link.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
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
    bool fremder_bereich = false;        // a 206 whose Content-Range is not the range asked for
    std::size_t koerper = 0;             // body bytes the caller took
};

// Takes the body of a 206 as it arrives, chunk by chunk; returns how many bytes it took. Taking
// fewer than offered ends the transfer on purpose (not counted as a broken connection).
using Senke = std::function<std::size_t(std::span<const std::byte> daten)>;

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

    // The same, the body of a 206 handed to `senke` as it arrives (an empty one keeps nothing).
    // Once `halt` is set the transfer ends within about a second, even when nothing arrives.
    Portalantwort hole(std::uint64_t erstes, std::uint64_t letztes, const Senke& senke,
                       const std::atomic<bool>* halt = nullptr);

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

// A range of the portal's file read in order by a sender, piece after piece, as one request
// for the whole range. A thread of its own takes the answer as it arrives into a store of a
// few pieces ahead of the reader, so that fetching and sending overlap and the two sides wake
// each other only every few pieces, not for each one. The store is bounded: when the reader
// falls behind, the thread stops taking the answer and the portal's connection holds back the
// rest. The portal is asked again from where an answer ended only when it delivered fewer
// bytes. Ending the stream early ends its transfer.
class Portalstrom {
public:
    Portalstrom(Portal portal, std::uint64_t offset, std::uint64_t laenge);
    ~Portalstrom();
    Portalstrom(const Portalstrom&) = delete;
    Portalstrom& operator=(const Portalstrom&) = delete;

    // The next `ziel.size()` bytes of the range, or the portal's message.
    std::expected<void, std::string> lies(std::span<std::byte> ziel);

private:
    void hole_alles();
    std::size_t nimm(std::span<const std::byte> daten);

    Portal portal_;
    std::uint64_t gelesen_;  // the first byte not handed to the reader yet
    std::uint64_t geholt_;   // the first byte not in the store yet; only the thread moves it
    std::uint64_t ende_;     // one past the range's last byte
    std::byte* vorrat_ = nullptr;  // a ring: byte x of the file lies at x % its size
    std::mutex sperre_;
    std::condition_variable daten_da_;
    std::condition_variable platz_da_;
    std::size_t leser_wartet_auf_ = 0;  // bytes in store the reader waits for; 0: it does not wait
    std::size_t holer_wartet_auf_ = 0;  // free bytes the thread waits for; 0: it does not wait
    bool fertig_ = false;               // the thread has ended: all is fetched, or `fehler_` says why not
    std::optional<std::string> fehler_;
    std::atomic<bool> halt_{false};
    bool gestartet_ = false;  // a thread runs `hole_alles` until `fertig_`
};

// Opens a portal link: checks it, learns the file's size and indexes the container from its
// tail and central directory. A refused link sends no request.
std::expected<Projekt, std::string> oeffne_link(const std::string& text, const Portaleinstellungen& einstellungen);

}  // namespace lesedienst
