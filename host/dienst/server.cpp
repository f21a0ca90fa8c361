#include "dienst/server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <iostream>
#include <mutex>
#include <new>
#include <set>
#include <system_error>

#include "dienst/beantworte.hpp"
#include "dienst/http_anfrage.hpp"
#include "dienst/http_antwort.hpp"
#include "http/fehlerantwort.hpp"

namespace dienst {

// Shared by the server object and every connection thread, so that a thread that outlives
// stoppe() still finds what it uses.
struct Zustand {
    Einstellungen einstellungen;
    std::uint16_t port = 0;
    int lauscher = -1;
    int wecker = -1;  // eventfd that ends the accept loop
    std::mutex sperre;
    std::condition_variable leer;
    std::set<int> verbindungen;
    int laufend = 0;
    bool halt = false;

    ~Zustand() {
        if (lauscher >= 0) ::close(lauscher);
        if (wecker >= 0) ::close(wecker);
    }
};

namespace {

constexpr int LEERLAUF_SEKUNDEN = 60;  // an idle keep-alive connection is closed after this
constexpr std::size_t KOERPER_HOECHSTENS = 1024 * 1024;

std::string systemfehler(int nummer) { return std::error_code(nummer, std::generic_category()).message(); }

bool sende_alles(int fd, std::string_view kopf, std::string_view koerper) {
    while (!kopf.empty() || !koerper.empty()) {
        iovec teile[2] = {{const_cast<char*>(kopf.data()), kopf.size()},
                          {const_cast<char*>(koerper.data()), koerper.size()}};
        msghdr nachricht{};
        nachricht.msg_iov = kopf.empty() ? teile + 1 : teile;
        nachricht.msg_iovlen = kopf.empty() ? 1 : 2;
        const ssize_t n = ::sendmsg(fd, &nachricht, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        std::size_t rest = static_cast<std::size_t>(n);
        const std::size_t aus_kopf = std::min(rest, kopf.size());
        kopf.remove_prefix(aus_kopf);
        rest -= aus_kopf;
        koerper.remove_prefix(std::min(rest, koerper.size()));
    }
    return true;
}

// Sends a streamed body: a piece is read, sent whole, and only then is the next one read, so a
// connection holds one piece however long the body, and a reader that falls behind holds up
// the reading through the socket's back-pressure. When a piece cannot be read the status has
// long gone out: the connection ends short of its Content-Length, which every client takes for
// a failed transfer, and the reason goes to standard error.
bool sende_strom(int fd, const http::Koerperstrom& strom) {
    if (strom.laenge == 0) return true;
    const auto stueck = static_cast<std::size_t>(
        std::min<std::uint64_t>(std::max<std::size_t>(strom.stueck, 1), strom.laenge));
    const auto abbruch = [&strom](std::uint64_t ab, std::string_view grund) {
        std::cerr << "rovena: Antwort nach " + std::to_string(ab) + " von " + std::to_string(strom.laenge) +
                         " Bytes abgebrochen: " + std::string(grund) + "\n";
        return false;
    };
    std::unique_ptr<std::byte[]> puffer(new (std::nothrow) std::byte[stueck]);
    if (!puffer) return abbruch(0, "zu wenig Arbeitsspeicher");
    for (std::uint64_t ab = 0; ab < strom.laenge;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(stueck, strom.laenge - ab));
        std::expected<void, std::string> gelesen;
        try {
            gelesen = strom.lies(ab, {puffer.get(), n});
        } catch (const std::exception& e) {
            gelesen = std::unexpected(e.what());
        }
        if (!gelesen) return abbruch(ab, gelesen.error());
        if (!sende_alles(fd, {}, {reinterpret_cast<const char*>(puffer.get()), n})) return false;
        ab += n;
    }
    return true;
}

// Reads until the empty line that ends a request head. Returns false on a closed or broken
// connection; `zu_gross` when the head outgrows the limit.
bool lies_kopf(int fd, std::string& puffer, std::string& kopf, bool& zu_gross) {
    zu_gross = false;
    std::size_t gesucht_ab = 0;
    for (;;) {
        const auto ende = puffer.find("\r\n\r\n", gesucht_ab);
        if (ende != std::string::npos) {
            kopf = puffer.substr(0, ende);
            puffer.erase(0, ende + 4);
            return true;
        }
        if (puffer.size() > KOPF_HOECHSTENS) {
            zu_gross = true;
            return false;
        }
        gesucht_ab = puffer.size() >= 3 ? puffer.size() - 3 : 0;
        char stueck[16 * 1024];
        const ssize_t n = ::recv(fd, stueck, sizeof stueck, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        puffer.append(stueck, static_cast<std::size_t>(n));
    }
}

// Reads and drops a request body of the given length (GET and HEAD carry none as a rule).
bool verwirf_koerper(int fd, std::string& puffer, std::size_t laenge) {
    const std::size_t schon = std::min(laenge, puffer.size());
    puffer.erase(0, schon);
    laenge -= schon;
    char stueck[16 * 1024];
    while (laenge > 0) {
        const ssize_t n = ::recv(fd, stueck, std::min(laenge, sizeof stueck), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        laenge -= static_cast<std::size_t>(n);
    }
    return true;
}

bool nur_ziffern(const std::string& s) {
    return !s.empty() && s.size() <= 18 && s.find_first_not_of("0123456789") == std::string::npos;
}

// An exception leaving a detached thread would end the whole program; it ends this request.
http::Antwort beantworte_sicher(const http::Anfrage& anfrage, const Zustand& zustand) {
    try {
        return beantworte(anfrage, zustand.einstellungen, zustand.port);
    } catch (const std::bad_alloc&) {
        return http::fehlerantwort(500, "Zu wenig Arbeitsspeicher für diese Anfrage");
    } catch (const std::exception& e) {
        return http::fehlerantwort(500, std::string("Interner Fehler: ") + e.what());
    }
}

void bediene_verbindung(const std::shared_ptr<Zustand>& zustand, int fd) {
    std::string puffer;
    for (;;) {
        std::string kopf;
        bool zu_gross = false;
        if (!lies_kopf(fd, puffer, kopf, zu_gross)) {
            if (zu_gross) sende_alles(fd, antwortkopf(http::fehlerantwort(431, "Anfrage zu groß"), true), "");
            return;
        }
        auto anfrage = lies_anfragekopf(kopf);
        if (!anfrage) {
            const auto antwort = http::fehlerantwort(anfrage.error(), "Ungültige Anfrage");
            sende_alles(fd, antwortkopf(antwort, true), antwort.koerper);
            return;
        }
        bool offen = halte_offen(*anfrage);
        if (http::kopfwert(anfrage->kopfzeilen, "Transfer-Encoding")) {
            const auto antwort = http::fehlerantwort(501, "Anfragen mit Transfer-Encoding werden nicht unterstützt");
            sende_alles(fd, antwortkopf(antwort, true), antwort.koerper);
            return;
        }
        if (const std::string* laenge = http::kopfwert(anfrage->kopfzeilen, "Content-Length")) {
            if (!nur_ziffern(*laenge) || std::stoull(*laenge) > KOERPER_HOECHSTENS) {
                const auto antwort = http::fehlerantwort(nur_ziffern(*laenge) ? 413 : 400, "Ungültige Anfrage");
                sende_alles(fd, antwortkopf(antwort, true), antwort.koerper);
                return;
            }
            if (!verwirf_koerper(fd, puffer, std::stoull(*laenge))) return;
        }

        const auto antwort = beantworte_sicher(*anfrage, *zustand);
        const bool mit_koerper = anfrage->methode != "HEAD" && hat_koerper(antwort.status);
        const bool ganz = mit_koerper && !antwort.strom;
        if (!sende_alles(fd, antwortkopf(antwort, !offen), ganz ? std::string_view(antwort.koerper) : std::string_view{}))
            return;
        if (mit_koerper && antwort.strom && !sende_strom(fd, *antwort.strom)) return;
        if (!offen) return;
    }
}

void starte_verbindung(const std::shared_ptr<Zustand>& zustand, int fd) {
    {
        std::lock_guard lock(zustand->sperre);
        if (zustand->halt) {
            ::close(fd);
            return;
        }
        zustand->verbindungen.insert(fd);
        ++zustand->laufend;
    }
    const auto ende = [zustand, fd] {
        std::lock_guard lock(zustand->sperre);
        zustand->verbindungen.erase(fd);
        ::close(fd);
        --zustand->laufend;
        zustand->leer.notify_all();
    };
    try {
        std::thread([zustand, fd, ende] {
            bediene_verbindung(zustand, fd);
            ende();
        }).detach();
    } catch (const std::system_error&) {
        ende();  // no thread to be had: drop this connection, keep serving others
    }
}

void nimm_an(const std::shared_ptr<Zustand>& zustand) {
    for (;;) {
        pollfd warte[2] = {{zustand->lauscher, POLLIN, 0}, {zustand->wecker, POLLIN, 0}};
        if (::poll(warte, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (warte[1].revents) return;
        if (!(warte[0].revents & POLLIN)) continue;
        const int fd = ::accept4(zustand->lauscher, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors or an aborted handshake: wait a moment instead of spinning.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                ::poll(nullptr, 0, 50);
            continue;
        }
        timeval frist{LEERLAUF_SEKUNDEN, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &frist, sizeof frist);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &frist, sizeof frist);
        const int ein = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &ein, sizeof ein);
        starte_verbindung(zustand, fd);
    }
}

std::expected<void, std::string> pruefe(const Einstellungen& e) {
    if (e.praefix.size() < 2 || e.praefix.front() != '/' || e.praefix.back() == '/' ||
        e.praefix.find_first_of("?#% ") != std::string::npos)
        return std::unexpected("Ungültiges Pfadpräfix für den Lesedienst");
    if (!e.endpunkt) return std::unexpected("Kein Lesedienst angegeben");
    return {};
}

}  // namespace

std::expected<std::unique_ptr<Server>, std::string> Server::starte(Einstellungen einstellungen) {
    if (auto ok = pruefe(einstellungen); !ok) return std::unexpected(ok.error());
    auto zustand = std::make_shared<Zustand>();
    zustand->einstellungen = std::move(einstellungen);
    const std::uint16_t gewuenscht = zustand->einstellungen.port;
    const auto fehlertext = [gewuenscht](int nummer) {
        return "Der Dienst kann Port " + std::to_string(gewuenscht) +
               " auf 127.0.0.1 nicht öffnen: " + systemfehler(nummer);
    };

    zustand->lauscher = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (zustand->lauscher < 0) return std::unexpected(fehlertext(errno));
    const int ein = 1;
    ::setsockopt(zustand->lauscher, SOL_SOCKET, SO_REUSEADDR, &ein, sizeof ein);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(gewuenscht);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(zustand->lauscher, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) < 0 ||
        ::listen(zustand->lauscher, SOMAXCONN) < 0)
        return std::unexpected(fehlertext(errno));
    socklen_t laenge = sizeof adresse;
    if (::getsockname(zustand->lauscher, reinterpret_cast<sockaddr*>(&adresse), &laenge) < 0)
        return std::unexpected(fehlertext(errno));
    zustand->port = ntohs(adresse.sin_port);
    zustand->wecker = ::eventfd(0, EFD_CLOEXEC);
    if (zustand->wecker < 0) return std::unexpected(fehlertext(errno));

    std::unique_ptr<Server> server(new Server(zustand, zustand->port));
    try {
        server->annehmer_ = std::thread([zustand] { nimm_an(zustand); });
    } catch (const std::system_error& e) {
        return std::unexpected("Der Dienst kann nicht starten: " + std::string(e.what()));
    }
    return server;
}

Server::Server(std::shared_ptr<Zustand> zustand, std::uint16_t port)
    : zustand_(std::move(zustand)), port_(port) {}

Server::~Server() { stoppe(); }

void Server::stoppe() {
    if (!annehmer_.joinable()) return;
    const std::uint64_t eins = 1;
    [[maybe_unused]] const auto n = ::write(zustand_->wecker, &eins, sizeof eins);
    annehmer_.join();
    std::unique_lock lock(zustand_->sperre);
    zustand_->halt = true;
    ::close(zustand_->lauscher);
    zustand_->lauscher = -1;
    for (int fd : zustand_->verbindungen) ::shutdown(fd, SHUT_RDWR);
    zustand_->leer.wait_for(lock, std::chrono::seconds(5), [this] { return zustand_->laufend == 0; });
}

}  // namespace dienst
