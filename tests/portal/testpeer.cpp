/*
 * Plays a small HTTP server on the loopback address whose answers come from a script the test
 * passes in. One thread accepts connections, and each connection gets its own thread, which reads
 * request heads, logs them, asks the script and sends the raw bytes it returns. Helpers build such
 * bytes, among them the answer to a range request. The threads share the request log under a lock
 * and an end flag, which the destructor sets before it joins them.
 */
#include "testpeer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace testpeer {
namespace {

// Lowers only zeile, so anfang has to be passed in lower case.
bool beginnt_ohne_gross(const std::string& zeile, const std::string& anfang) {
    if (zeile.size() < anfang.size()) return false;
    for (std::size_t i = 0; i < anfang.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(zeile[i])) != anfang[i]) return false;
    return true;
}

}  // namespace

void Peer::schreibe_alles(int verbindung, const std::string& daten) {
    // In small steps, so that the count follows what the other side has let through.
    std::size_t fertig = 0;
    while (fertig < daten.size()) {
        // MSG_NOSIGNAL turns a connection closed by the client into an error return; without it,
        // SIGPIPE could end the test process.
        const ssize_t n =
            ::send(verbindung, daten.data() + fertig, std::min<std::size_t>(daten.size() - fertig, 65536), MSG_NOSIGNAL);
        if (n <= 0) {
            ++abgebrochen_;
            return;
        }
        fertig += static_cast<std::size_t>(n);
        gesendet_ += static_cast<std::uint64_t>(n);
    }
}

Peer::Peer(Skript skript) : skript_(std::move(skript)) {
    lauscher_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    // The port stays zero from the initialisation, so the system picks a free one; getsockname
    // then writes it back into adresse.
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t laenge = sizeof adresse;
    if (::bind(lauscher_, reinterpret_cast<sockaddr*>(&adresse), laenge) != 0 || ::listen(lauscher_, 64) != 0 ||
        ::getsockname(lauscher_, reinterpret_cast<sockaddr*>(&adresse), &laenge) != 0)
        throw std::runtime_error("Testpeer: kein Port");
    port_ = ntohs(adresse.sin_port);
    // Started last, when the socket already listens and the script is in place.
    annehmer_ = std::thread([this] { nimm_an(); });
}

Peer::~Peer() {
    ende_ = true;
    // The accepting thread goes first: it alone adds to faeden_, so the loop below walks a list
    // that no longer grows. The listening socket is closed last because that thread polls it.
    annehmer_.join();
    for (auto& faden : faeden_) faden.join();
    ::close(lauscher_);
}

std::vector<Anfrage> Peer::anfragen() const {
    std::lock_guard lock(sperre_);
    return anfragen_;
}

void Peer::nimm_an() {
    while (!ende_) {
        pollfd p{lauscher_, POLLIN, 0};
        // The 50 ms limit lets the loop look at ende_ again even when nobody connects.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int verbindung = ::accept4(lauscher_, nullptr, nullptr, SOCK_CLOEXEC);
        if (verbindung < 0) continue;
        // A small send buffer: what the peer has written is close to what the client took.
        const int puffer = 128 * 1024;
        ::setsockopt(verbindung, SOL_SOCKET, SO_SNDBUF, &puffer, sizeof puffer);
        faeden_.emplace_back([this, verbindung] { bediene(verbindung); });
    }
}

void Peer::bediene(int verbindung) {
    std::string puffer;
    while (!ende_) {
        // A head may arrive in several pieces, so bytes are gathered until the blank line. What
        // follows it stays in puffer as the start of the next request; bodies are not read.
        const auto kopfende = puffer.find("\r\n\r\n");
        if (kopfende == std::string::npos) {
            pollfd p{verbindung, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char stueck[4096];
            const ssize_t n = ::recv(verbindung, stueck, sizeof stueck, 0);
            if (n <= 0) break;
            puffer.append(stueck, static_cast<std::size_t>(n));
            continue;
        }
        const std::string kopf = puffer.substr(0, kopfende);
        puffer.erase(0, kopfende + 4);

        Anfrage anfrage;
        const auto erste_zeile = kopf.substr(0, kopf.find("\r\n"));
        const auto blank = erste_zeile.find(' ');
        // Takes what lies between the first and last space: in "GET /p?t=1 HTTP/1.1" these are at
        // 3 and 10, which leaves the six characters /p?t=1.
        anfrage.pfad = erste_zeile.substr(blank + 1, erste_zeile.rfind(' ') - blank - 1);
        std::size_t pos = 0;
        while ((pos = kopf.find("\r\n", pos)) != std::string::npos) {
            pos += 2;
            // On the last line find returns npos, and the huge length makes substr take the rest.
            const std::string zeile = kopf.substr(pos, kopf.find("\r\n", pos) - pos);
            if (beginnt_ohne_gross(zeile, "range:")) anfrage.range = zeile.substr(zeile.find_first_not_of(' ', 6));
        }
        std::size_t nummer = 0;
        {
            // Number and entry are made under one lock, so nummer is the request's index in
            // anfragen_, counted from 0 across all connections.
            std::lock_guard lock(sperre_);
            nummer = anfragen_.size();
            anfragen_.push_back(anfrage);
        }
        // Runs outside the lock on the connection's thread, so calls for different connections can
        // overlap.
        const Auftritt auftritt = skript_(anfrage, nummer);
        if (auftritt.schweigen) {
            while (!ende_) ::usleep(20000);
            break;
        }
        schreibe_alles(verbindung, auftritt.roh);
        if (auftritt.schliessen) {
            // An orderly end: what the client sent meanwhile is read, so that closing does not
            // turn into a reset that would hide the cut answer.
            ::shutdown(verbindung, SHUT_WR);
            char rest[4096];
            pollfd p{verbindung, POLLIN, 0};
            while (!ende_ && ::poll(&p, 1, 50) >= 0)
                if ((p.revents & POLLIN) && ::recv(verbindung, rest, sizeof rest, 0) <= 0) break;
            break;
        }
    }
    ::close(verbindung);
}

// Accepts only a range with both ends. For "bytes=5-" or "bytes=-5" one part is empty, stoull
// throws, and the result is nullopt.
std::optional<std::pair<std::uint64_t, std::uint64_t>> bereich(const std::string& range) {
    if (!range.starts_with("bytes=")) return std::nullopt;
    const auto strich = range.find('-');
    if (strich == std::string::npos) return std::nullopt;
    try {
        return std::pair{std::stoull(range.substr(6, strich - 6)), std::stoull(range.substr(strich + 1))};
    } catch (...) {
        return std::nullopt;
    }
}

// The entries in koepfe come without line ends. Content-Length is always added from koerper, so a
// script must not pass its own.
std::string antwort(int status, const std::vector<std::string>& koepfe, const std::string& koerper) {
    std::string roh = "HTTP/1.1 " + std::to_string(status) + " X\r\n";
    for (const auto& k : koepfe) roh += k + "\r\n";
    roh += "Content-Length: " + std::to_string(koerper.size()) + "\r\n\r\n";
    return roh + koerper;
}

Auftritt teilstueck(const std::string& datei, const Anfrage& anfrage) {
    const auto b = bereich(anfrage.range);
    // An empty file always ends here, which also keeps size() - 1 below from wrapping around.
    if (!b || b->first >= datei.size() || b->second < b->first)
        return {antwort(416, {"Content-Range: bytes */" + std::to_string(datei.size())}, "")};
    // An end past the file is cut back: for 100 bytes, a request for 90-199 gives 90-99/100 and a
    // body of ten bytes.
    const std::uint64_t letztes = std::min<std::uint64_t>(b->second, datei.size() - 1);
    return {antwort(206,
                    {"Content-Range: bytes " + std::to_string(b->first) + "-" + std::to_string(letztes) + "/" +
                     std::to_string(datei.size())},
                    datei.substr(b->first, letztes - b->first + 1))};
}

}  // namespace testpeer
