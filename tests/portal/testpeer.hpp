#pragma once
// A scripted HTTP peer on 127.0.0.1 for the portal's faults: every request is recorded, and a
// script decides what goes back on the wire, byte for byte, including answers no real server
// would give (a body cut short, silence, a lying Content-Range).
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testpeer {

struct Anfrage {
    std::string pfad;   // with query
    std::string range;  // the Range header's value, empty without one
};

struct Auftritt {
    std::string roh;          // written as it is
    bool schliessen = false;  // close the connection after writing
    bool schweigen = false;   // write nothing and keep the connection open until the peer ends
};

// The request and its number (0 for the first request the peer received).
using Skript = std::function<Auftritt(const Anfrage&, std::size_t nummer)>;

class Peer {
public:
    explicit Peer(Skript skript);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    std::uint16_t port() const { return port_; }
    std::string basis() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<Anfrage> anfragen() const;
    // Bytes written to the connections so far, and how many writes the other side cut short
    // by closing its connection.
    std::uint64_t gesendet() const { return gesendet_; }
    int abgebrochen() const { return abgebrochen_; }

private:
    void nimm_an();
    void bediene(int verbindung);
    void schreibe_alles(int verbindung, const std::string& daten);

    Skript skript_;
    int lauscher_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> ende_{false};
    std::atomic<std::uint64_t> gesendet_{0};
    std::atomic<int> abgebrochen_{0};
    mutable std::mutex sperre_;
    std::vector<Anfrage> anfragen_;
    std::vector<std::thread> faeden_;
    std::thread annehmer_;
};

// The first and last byte a "bytes=a-b" value asks for.
std::optional<std::pair<std::uint64_t, std::uint64_t>> bereich(const std::string& range);

// A complete answer: status line, the given header lines ("Name: wert"), Content-Length of the body.
std::string antwort(int status, const std::vector<std::string>& koepfe, const std::string& koerper);

// What a correct file server answers for `datei`: 206 with the asked range, or 416.
Auftritt teilstueck(const std::string& datei, const Anfrage& anfrage);

}  // namespace testpeer
