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
    bool fremder_bereich = false;        // a 206 whose Content-Range is not the range asked for
    std::size_t koerper = 0;             // body bytes the caller took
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
    friend class Portalabruf;
    struct Geteilt;
    struct Griff;
    Portalclient(std::string adresse, Portaleinstellungen einstellungen, std::unique_ptr<Geteilt> geteilt);
    Griff* nimm_griff();
    void gib_zurueck(Griff* griff);

    std::string adresse_;
    Portaleinstellungen einstellungen_;
    std::unique_ptr<Geteilt> geteilt_;
    std::mutex pool_sperre_;
    std::vector<Griff*> pool_;
};

// One GET with a Range to the portal, moved on only by the thread that takes its answer: no
// thread of its own, no store between the connection and the reader, and a reader that stops
// holds up the portal's connection. Redirects are followed as the link rules allow.
class Portalabruf {
public:
    // `behalten` false: the answer's body is not kept (only its status and headers count).
    Portalabruf(Portalclient& client, std::uint64_t erstes, std::uint64_t letztes, bool behalten = true);
    // A transfer that has not ended is broken off, its connection closed.
    ~Portalabruf();
    Portalabruf(const Portalabruf&) = delete;
    Portalabruf& operator=(const Portalabruf&) = delete;

    // Moves the transfer on, the body of a 206 written into `ziel` from its start, until `ziel`
    // is full or the transfer has ended; the bytes written. Bytes that arrived beyond a full
    // `ziel` wait for the next call; with an empty `ziel` the transfer runs to its end, and
    // bytes that still come end it.
    std::size_t weiter(std::span<std::byte> ziel);

    bool fertig() const { return fertig_; }
    // The answer, once the transfer has ended.
    const Portalantwort& antwort() const { return antwort_; }

    struct Zustand;  // what libcurl's callbacks see

private:
    void starte();
    bool nach_ende(int ergebnis);  // true when a redirect is followed

    Portalclient& client_;
    Portalclient::Griff* griff_ = nullptr;
    std::unique_ptr<Zustand> z_;
    std::string adresse_;
    int weitergeleitet_ = 0;
    bool laeuft_ = false;  // in its multi handle
    bool fertig_ = false;
    Portalantwort antwort_;
};

// Exactly `ziel.size()` bytes from `offset` on: the whole rest in one request, again from where
// an answer ended if the portal delivered fewer bytes.
std::expected<void, std::string> lies_portal(const Portal& portal, std::uint64_t offset, std::span<std::byte> ziel);

// A range of the portal's file read in order by a sender, piece after piece, as one request
// for the whole range. The reader's own thread moves the transfer on and the answer goes
// straight into the reader's piece: when the reader falls behind, the portal's connection holds
// back the rest. The portal is asked again from where an answer ended only when it delivered
// fewer bytes. Ending the stream early ends its transfer.
class Portalstrom {
public:
    Portalstrom(Portal portal, std::uint64_t offset, std::uint64_t laenge);
    ~Portalstrom();
    Portalstrom(const Portalstrom&) = delete;
    Portalstrom& operator=(const Portalstrom&) = delete;

    // The next `ziel.size()` bytes of the range, or the portal's message.
    std::expected<void, std::string> lies(std::span<std::byte> ziel);

private:
    Portal portal_;
    std::uint64_t gelesen_;  // the first byte not handed to the reader yet
    std::uint64_t ende_;     // one past the range's last byte
    std::unique_ptr<Portalabruf> abruf_;
    std::optional<std::string> fehler_;  // once a read has failed, every later one fails alike
};

// Opens a portal link: checks it, learns the file's size and indexes the container from its
// tail and central directory. A refused link sends no request.
std::expected<Projekt, std::string> oeffne_link(const std::string& text, const Portaleinstellungen& einstellungen);

// The settings the selection's links are opened with (oeffne_link without settings). The
// programs never call this and keep the defaults; a test or benchmark process that serves a
// portal over https with a CA of its own sets them before the first open.
void setze_portaleinstellungen(Portaleinstellungen einstellungen);

}  // namespace lesedienst
