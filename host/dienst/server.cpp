#include "dienst/server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <span>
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
    int hoechstens = 0;  // connections at once, the setting within the open-files limit
    // Whole answers made at start, sent when there is no memory or no thread for a request:
    // an answer about missing memory must not need any.
    std::string kein_speicher;
    std::string ueberlastet;
    std::string interner_fehler;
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
// Descriptors kept free of connections, for the project file, the portal and the rest.
constexpr int RESERVE_DESKRIPTOREN = 64;
// A connection's thread reads heads, calls the endpoint and sends; the system's default of
// several MiB per thread would make a thousand connections cost gigabytes of address space.
#if defined(__SANITIZE_ADDRESS__) || defined(RV_MIT_SANITIZERN)
constexpr std::size_t STAPEL = 4 * 1024 * 1024;
#else
constexpr std::size_t STAPEL = 512 * 1024;
#endif

using Uhr = std::chrono::steady_clock;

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

// A whole answer with its body, ready to send.
std::string ganze_antwort(const http::Antwort& antwort) { return antwortkopf(antwort, true) + antwort.koerper; }

// Sends a streamed body: a piece is read, sent whole, and only then is the next one read, so a
// connection holds one piece however long the body, and a reader that falls behind holds up
// the reading through the socket's back-pressure. The piece buffer comes from the caller, who
// got it before the status went out. When a piece cannot be read the status has long gone out:
// the connection ends short of its Content-Length, which every client takes for a failed
// transfer, and the reason goes to standard error.
bool sende_strom(int fd, const http::Koerperstrom& strom, std::span<std::byte> puffer) {
    const auto abbruch = [&strom](std::uint64_t ab, std::string_view grund) {
        try {
            std::cerr << "rovena: Antwort nach " + std::to_string(ab) + " von " + std::to_string(strom.laenge) +
                             " Bytes abgebrochen: " + std::string(grund) + "\n";
        } catch (...) {
            // Without memory for the message the connection still ends short; that is all.
        }
        return false;
    };
    for (std::uint64_t ab = 0; ab < strom.laenge;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(puffer.size(), strom.laenge - ab));
        std::expected<void, std::string> gelesen;
        try {
            gelesen = strom.lies(ab, puffer.first(n));
        } catch (const std::exception& e) {
            return abbruch(ab, e.what());
        }
        if (!gelesen) return abbruch(ab, gelesen.error());
        if (!sende_alles(fd, {}, {reinterpret_cast<const char*>(puffer.data()), n})) return false;
        ab += n;
    }
    return true;
}

enum class Kopf { da, geschlossen, zu_gross, zu_langsam };

// Reads until the empty line that ends a request head. A connection may wait idle for the
// first byte of its next request for a while; from that byte on the whole head must arrive
// within `frist`, however the client spreads it.
Kopf lies_kopf(int fd, std::string& puffer, std::string& kopf, std::chrono::milliseconds frist) {
    std::size_t gesucht_ab = 0;
    std::optional<Uhr::time_point> bis;
    if (!puffer.empty()) bis = Uhr::now() + frist;
    for (;;) {
        const auto ende = puffer.find("\r\n\r\n", gesucht_ab);
        if (ende != std::string::npos) {
            kopf = puffer.substr(0, ende);
            puffer.erase(0, ende + 4);
            return Kopf::da;
        }
        if (puffer.size() > KOPF_HOECHSTENS) return Kopf::zu_gross;
        gesucht_ab = puffer.size() >= 3 ? puffer.size() - 3 : 0;

        int warten = LEERLAUF_SEKUNDEN * 1000;
        if (bis) {
            const auto rest = std::chrono::ceil<std::chrono::milliseconds>(*bis - Uhr::now()).count();
            if (rest <= 0) return Kopf::zu_langsam;
            warten = static_cast<int>(std::min<long long>(rest, warten));
        }
        pollfd warte{fd, POLLIN, 0};
        const int bereit = ::poll(&warte, 1, warten);
        if (bereit < 0 && errno == EINTR) continue;
        if (bereit < 0) return Kopf::geschlossen;
        if (bereit == 0) {
            if (bis) return Kopf::zu_langsam;
            return Kopf::geschlossen;  // idle for too long: closed without a word, as usual
        }
        char stueck[16 * 1024];
        const ssize_t n = ::recv(fd, stueck, sizeof stueck, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return Kopf::geschlossen;
        puffer.append(stueck, static_cast<std::size_t>(n));
        if (!bis) bis = Uhr::now() + frist;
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
// Running out of memory is left to the caller, which has an answer for it that needs none.
http::Antwort beantworte_sicher(const http::Anfrage& anfrage, const Zustand& zustand) {
    try {
        return beantworte(anfrage, zustand.einstellungen, zustand.port);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        return http::fehlerantwort(500, std::string("Interner Fehler: ") + e.what());
    }
}

// One request on the connection, answered. False when the connection ends with it. Nothing in
// here allocates once the first byte of the answer has gone out, so that a failure to
// allocate can still be answered in full.
bool bediene_anfrage(const Zustand& zustand, int fd, std::string& puffer) {
    std::string kopf;
    switch (lies_kopf(fd, puffer, kopf, zustand.einstellungen.kopf_frist)) {
        case Kopf::da: break;
        case Kopf::geschlossen: return false;
        case Kopf::zu_gross:
            sende_alles(fd, ganze_antwort(http::fehlerantwort(431, "Anfrage zu groß")), {});
            return false;
        case Kopf::zu_langsam:
            sende_alles(fd, ganze_antwort(http::fehlerantwort(408, "Anfrage kam nicht rechtzeitig an")), {});
            return false;
    }
    auto anfrage = lies_anfragekopf(kopf);
    if (!anfrage) {
        sende_alles(fd, ganze_antwort(http::fehlerantwort(anfrage.error(), "Ungültige Anfrage")), {});
        return false;
    }
    const bool offen = halte_offen(*anfrage);
    if (http::kopfwert(anfrage->kopfzeilen, "Transfer-Encoding")) {
        sende_alles(fd, ganze_antwort(http::fehlerantwort(501, "Anfragen mit Transfer-Encoding werden nicht unterstützt")), {});
        return false;
    }
    if (const std::string* laenge = http::kopfwert(anfrage->kopfzeilen, "Content-Length")) {
        if (!nur_ziffern(*laenge) || std::stoull(*laenge) > KOERPER_HOECHSTENS) {
            sende_alles(fd, ganze_antwort(http::fehlerantwort(nur_ziffern(*laenge) ? 413 : 400, "Ungültige Anfrage")), {});
            return false;
        }
        if (!verwirf_koerper(fd, puffer, std::stoull(*laenge))) return false;
    }

    const auto antwort = beantworte_sicher(*anfrage, zustand);
    if (antwort.kein_speicher) throw std::bad_alloc();
    const bool mit_koerper = anfrage->methode != "HEAD" && hat_koerper(antwort.status);
    const bool strom = mit_koerper && antwort.strom && antwort.strom->laenge > 0;
    std::unique_ptr<std::byte[]> stueck;
    std::size_t stueckgroesse = 0;
    if (strom) {
        stueckgroesse = static_cast<std::size_t>(
            std::min<std::uint64_t>(std::max<std::size_t>(antwort.strom->stueck, 1), antwort.strom->laenge));
        stueck.reset(new (std::nothrow) std::byte[stueckgroesse]);
        if (!stueck) throw std::bad_alloc();
    }
    const std::string antwort_kopf = antwortkopf(antwort, !offen);
    const bool ganz = mit_koerper && !antwort.strom;
    if (!sende_alles(fd, antwort_kopf, ganz ? std::string_view(antwort.koerper) : std::string_view{})) return false;
    if (strom && !sende_strom(fd, *antwort.strom, {stueck.get(), stueckgroesse})) return false;
    return offen;
}

void bediene_verbindung(const Zustand& zustand, int fd) {
    std::string puffer;
    try {
        while (bediene_anfrage(zustand, fd, puffer)) {
        }
    } catch (const std::bad_alloc&) {
        sende_alles(fd, zustand.kein_speicher, {});
    } catch (...) {
        // Whatever else went wrong before the answer began, it ends this connection only.
        sende_alles(fd, zustand.interner_fehler, {});
    }
}

// Answers a connection that gets no thread with a whole prepared answer and closes it. What
// the client already sent is read first, so that closing does not reset the connection and
// take the answer with it.
void lehne_ab(int fd, std::string_view antwort) {
    ::send(fd, antwort.data(), antwort.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(fd, SHUT_WR);
    char rest[4096];
    while (::recv(fd, rest, sizeof rest, MSG_DONTWAIT) > 0) {
    }
    ::close(fd);
}

// A detached thread with a small stack. False when the system gives none.
bool starte_faden(std::function<void()> arbeit) {
    auto auftrag = std::make_unique<std::function<void()>>(std::move(arbeit));
    pthread_attr_t eigenschaften;
    if (::pthread_attr_init(&eigenschaften) != 0) return false;
    ::pthread_attr_setstacksize(&eigenschaften, STAPEL);
    ::pthread_attr_setdetachstate(&eigenschaften, PTHREAD_CREATE_DETACHED);
    pthread_t faden;
    const int fehler = ::pthread_create(
        &faden, &eigenschaften,
        [](void* p) -> void* {
            std::unique_ptr<std::function<void()>> auftrag(static_cast<std::function<void()>*>(p));
            (*auftrag)();
            return nullptr;
        },
        auftrag.get());
    ::pthread_attr_destroy(&eigenschaften);
    if (fehler != 0) return false;
    auftrag.release();  // the thread owns it now
    return true;
}

void starte_verbindung(const std::shared_ptr<Zustand>& zustand, int fd) {
    {
        std::lock_guard lock(zustand->sperre);
        if (zustand->halt) {
            ::close(fd);
            return;
        }
        if (zustand->laufend >= zustand->hoechstens) {
            lehne_ab(fd, zustand->ueberlastet);
            return;
        }
        try {
            zustand->verbindungen.insert(fd);
        } catch (const std::bad_alloc&) {
            lehne_ab(fd, zustand->kein_speicher);
            return;
        }
        ++zustand->laufend;
    }
    const auto ende = [zustand, fd](bool abgelehnt) {
        std::lock_guard lock(zustand->sperre);
        zustand->verbindungen.erase(fd);
        if (abgelehnt)
            lehne_ab(fd, zustand->kein_speicher);
        else
            ::close(fd);
        --zustand->laufend;
        zustand->leer.notify_all();
    };
    bool gestartet = false;
    try {
        gestartet = starte_faden([zustand, fd, ende] {
            bediene_verbindung(*zustand, fd);
            ende(false);
        });
    } catch (const std::bad_alloc&) {
    }
    // No thread to be had: this connection is answered and closed, others go on.
    if (!gestartet) ende(true);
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

// How many connections fit into the open-files limit beside what else the process opens.
int verbindungen_moeglich(int gewuenscht) {
    rlimit grenze{};
    if (::getrlimit(RLIMIT_NOFILE, &grenze) != 0 || grenze.rlim_cur == RLIM_INFINITY) return gewuenscht;
    const auto frei = static_cast<long long>(grenze.rlim_cur) - RESERVE_DESKRIPTOREN;
    return static_cast<int>(std::clamp<long long>(frei, 1, gewuenscht));
}

std::expected<void, std::string> pruefe(const Einstellungen& e) {
    if (e.praefix.size() < 2 || e.praefix.front() != '/' || e.praefix.back() == '/' ||
        e.praefix.find_first_of("?#% ") != std::string::npos)
        return std::unexpected("Ungültiges Pfadpräfix für den Lesedienst");
    if (!e.endpunkt) return std::unexpected("Kein Lesedienst angegeben");
    if (e.hoechstens_verbindungen < 1 || e.kopf_frist.count() < 1)
        return std::unexpected("Ungültige Grenzen für den Lesedienst");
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
    zustand->hoechstens = verbindungen_moeglich(zustand->einstellungen.hoechstens_verbindungen);
    zustand->kein_speicher = ganze_antwort(lesedienst::fehlerantwort(503, lesedienst::TEXT_KEIN_SPEICHER));
    zustand->interner_fehler = ganze_antwort(lesedienst::fehlerantwort(500, "Interner Fehler"));
    zustand->ueberlastet = ganze_antwort(
        lesedienst::fehlerantwort(503, "Zu viele Verbindungen zugleich. Bitte gleich noch einmal versuchen."));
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
