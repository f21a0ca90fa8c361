#include "dienst/server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <iostream>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <span>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dienst/beantworte.hpp"
#include "dienst/http_anfrage.hpp"
#include "dienst/http_antwort.hpp"
#include "dienst/warteraum.hpp"
#include "http/fehlerantwort.hpp"

namespace dienst {

// Shared by the server object, its event loop and every thread serving a request, so that a
// thread that outlives stoppe() still finds what it uses.
struct Zustand {
    Einstellungen einstellungen;
    std::uint16_t port = 0;
    int lauscher = -1;
    int ereignisse = -1;  // the loop's epoll instance
    int wecker = -1;      // eventfd that ends the loop
    int rueckgabe = -1;   // eventfd: a thread has handed a connection back to the loop
    int hoechstens = 0;   // connections at once, the setting within the open-files limit
    // Whole answers made at start, sent when there is no memory or no thread for a request, or
    // by the loop, which must not block: an answer about missing memory must not need any.
    std::string kein_speicher;
    std::string ueberlastet;
    std::string interner_fehler;
    std::string zu_langsam;
    // Every connection held, by the loop or by a thread. Only the loop adds to it.
    std::atomic<int> verbindungen{0};
    std::mutex sperre;
    std::condition_variable leer;
    std::set<int> arbeitend;  // connections a thread is serving
    // Connections handed back between requests, with what already came of the next one.
    std::vector<std::pair<int, std::string>> zurueck;
    bool halt = false;

    ~Zustand() {
        for (int fd : {lauscher, ereignisse, wecker, rueckgabe})
            if (fd >= 0) ::close(fd);
    }
};

namespace {

constexpr std::size_t KOERPER_HOECHSTENS = 1024 * 1024;
// Descriptors kept free of connections, for the project file, the portal and the rest.
constexpr int RESERVE_DESKRIPTOREN = 64;
// A socket operation of a serving thread that makes no progress for this long ends it.
constexpr int STILLSTAND_SEKUNDEN = 60;
// A request's thread calls the endpoint and sends; the system's default of several MiB per
// thread would make a thousand slow readers cost gigabytes of address space.
#if defined(__SANITIZE_ADDRESS__) || defined(RV_MIT_SANITIZERN)
constexpr std::size_t STAPEL = 4 * 1024 * 1024;
#else
constexpr std::size_t STAPEL = 512 * 1024;
#endif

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


// Reads and drops a request body of the given length (GET and HEAD carry none as a rule); it
// must come within `frist`, like a head. False when the connection ends with it.
bool verwirf_koerper(int fd, std::string& puffer, std::size_t laenge, std::chrono::milliseconds frist,
                     const std::string& zu_langsam) {
    const std::size_t schon = std::min(laenge, puffer.size());
    puffer.erase(0, schon);
    laenge -= schon;
    const auto bis = Uhr::now() + frist;
    char stueck[16 * 1024];
    while (laenge > 0) {
        const auto rest = std::chrono::ceil<std::chrono::milliseconds>(bis - Uhr::now()).count();
        pollfd warte{fd, POLLIN, 0};
        const int bereit = rest > 0 ? ::poll(&warte, 1, static_cast<int>(rest)) : 0;
        if (bereit < 0 && errno == EINTR) continue;
        if (bereit == 0) {
            sende_alles(fd, zu_langsam, {});
            return false;
        }
        const ssize_t n = ::recv(fd, stueck, std::min(laenge, sizeof stueck), MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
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

// One request whose head has arrived, answered. False when the connection ends with it.
// Nothing in here allocates once the first byte of the answer has gone out, so that a failure
// to allocate can still be answered in full.
bool bediene_anfrage(const Zustand& zustand, int fd, const std::string& kopf, std::string& puffer) {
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
        if (!verwirf_koerper(fd, puffer, std::stoull(*laenge), zustand.einstellungen.kopf_frist, zustand.zu_langsam))
            return false;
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

// Where the head at the start of `puffer` ends (after its empty line), if it is all there.
std::optional<std::size_t> kopfende(std::string_view puffer, std::size_t gesucht_ab = 0) {
    const auto ende = puffer.find("\r\n\r\n", gesucht_ab);
    if (ende == std::string_view::npos) return std::nullopt;
    return ende;
}

// Serves the requests whose heads have arrived in `puffer`, one after the other (a client may
// send several at once). True when the connection stays open for more.
bool bediene_koepfe(const Zustand& zustand, int fd, std::string& puffer) {
    try {
        while (const auto ende = kopfende(puffer)) {
            const std::string kopf = puffer.substr(0, *ende);
            puffer.erase(0, *ende + 4);
            if (!bediene_anfrage(zustand, fd, kopf, puffer)) return false;
        }
        if (puffer.size() > KOPF_HOECHSTENS) {
            sende_alles(fd, ganze_antwort(http::fehlerantwort(431, "Anfrage zu groß")), {});
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        sende_alles(fd, zustand.kein_speicher, {});
    } catch (...) {
        // Whatever else went wrong before the answer began, it ends this connection only.
        sende_alles(fd, zustand.interner_fehler, {});
    }
    return false;
}

// Answers a connection with a whole prepared answer, without waiting, and closes it. What the
// client already sent is read first, so that closing does not reset the connection and take
// the answer with it.
void lehne_ab(int fd, std::string_view antwort) {
    ::send(fd, antwort.data(), antwort.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(fd, SHUT_WR);
    char rest[4096];
    while (::recv(fd, rest, sizeof rest, MSG_DONTWAIT) > 0) {
    }
    ::close(fd);
}

// A thread that served a connection lets go of it: back to the loop to wait for its next
// request, or closed.
void lass_los(Zustand& zustand, int fd, std::string puffer, bool offen) {
    std::lock_guard lock(zustand.sperre);
    zustand.arbeitend.erase(fd);
    zustand.leer.notify_all();
    if (offen && !zustand.halt) {
        try {
            zustand.zurueck.emplace_back(fd, std::move(puffer));
            const std::uint64_t eins = 1;
            [[maybe_unused]] const auto n = ::write(zustand.rueckgabe, &eins, sizeof eins);
            return;
        } catch (const std::bad_alloc&) {
            // No room to hand it back: it is closed like an idle connection.
        }
    }
    ::close(fd);
    --zustand.verbindungen;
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

// The event loop: accepts connections and holds them while they wait for a request or receive
// its head, so that an idle connection costs a descriptor and no thread; a complete head goes
// to a thread of its own, which hands the connection back after the answer. It never blocks
// on a client.
class Schleife {
public:
    explicit Schleife(std::shared_ptr<Zustand> zustand)
        : zustand_(std::move(zustand)),
          raum_(Fristen{zustand_->einstellungen.leerlauf, zustand_->einstellungen.kopf_frist,
                        zustand_->einstellungen.kopf_schonfrist, zustand_->einstellungen.kopf_mindestrate}) {}

    void laufe() {
        epoll_event bereit[256];
        for (;;) {
            const int n = ::epoll_wait(zustand_->ereignisse, bereit, 256, wartezeit());
            if (n < 0 && errno != EINTR) break;
            for (int i = 0; i < n; ++i) {
                const int fd = bereit[i].data.fd;
                if (fd == zustand_->wecker) return raeume_auf();
                if (fd == zustand_->rueckgabe)
                    nimm_zurueck();
                else if (fd == zustand_->lauscher)
                    nimm_an();
                else
                    lies(fd);
            }
            const auto jetzt = Uhr::now();
            for (const auto& ende : raum_.abgelaufen(jetzt)) beende(ende);
            if (pause_bis_ && *pause_bis_ <= jetzt) {
                pause_bis_.reset();
                beobachte(zustand_->lauscher, EPOLL_CTL_MOD, EPOLLIN);
            }
        }
        raeume_auf();
    }

private:
    int wartezeit() const {
        auto frist = raum_.naechste_frist();
        if (pause_bis_ && (!frist || *pause_bis_ < *frist)) frist = pause_bis_;
        if (!frist) return -1;
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*frist - Uhr::now()).count();
        return static_cast<int>(std::clamp<long long>(ms, 0, 60'000));
    }

    bool beobachte(int fd, int wie, std::uint32_t was) {
        epoll_event ereignis{};
        ereignis.events = was;
        ereignis.data.fd = fd;
        return ::epoll_ctl(zustand_->ereignisse, wie, fd, &ereignis) == 0;
    }

    // A connection the loop holds, closed: silently when idle, with 408 when its head was late.
    void beende(const Warteraum::Ende& ende) {
        ::epoll_ctl(zustand_->ereignisse, EPOLL_CTL_DEL, ende.fd, nullptr);
        puffer_.erase(ende.fd);
        if (ende.grund == Warteraum::Grund::zu_langsam)
            lehne_ab(ende.fd, zustand_->zu_langsam);
        else
            ::close(ende.fd);
        --zustand_->verbindungen;
    }

    // Makes room for one more connection: the longest idle one gives way. False when every
    // connection is being served.
    bool mache_platz() {
        const auto ende = raum_.weiche();
        if (ende) beende(*ende);
        return ende.has_value();
    }

    void nimm_an() {
        // A bounded number at a time, so that a flood of connections cannot starve the rest.
        for (int i = 0; i < 64; ++i) {
            const int fd = ::accept4(zustand_->lauscher, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    if (mache_platz()) continue;
                    // Nothing to give way: the listener rests a moment instead of spinning.
                    beobachte(zustand_->lauscher, EPOLL_CTL_MOD, 0);
                    pause_bis_ = Uhr::now() + std::chrono::milliseconds(50);
                    return;
                }
                if (errno == EAGAIN || errno == EWOULDBLOCK) return;
                continue;  // an aborted handshake
            }
            if (zustand_->verbindungen.load() >= zustand_->hoechstens && !mache_platz()) {
                lehne_ab(fd, zustand_->ueberlastet);
                continue;
            }
            // The serving threads block on the socket; these bound how long they wait.
            timeval frist{STILLSTAND_SEKUNDEN, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &frist, sizeof frist);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &frist, sizeof frist);
            const int ein = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &ein, sizeof ein);
            if (!halte(fd, {})) lehne_ab(fd, zustand_->kein_speicher);
        }
    }

    // Takes a connection into the loop's care, with what already came of its next request.
    bool halte(int fd, std::string schon) {
        try {
            const auto jetzt = Uhr::now();
            raum_.ruhend(fd, jetzt);
            raum_.empfangen(fd, schon.size(), jetzt);
            puffer_[fd] = std::move(schon);
        } catch (const std::bad_alloc&) {
            raum_.entferne(fd);
            puffer_.erase(fd);
            return false;
        }
        if (!beobachte(fd, EPOLL_CTL_ADD, EPOLLIN | EPOLLRDHUP)) {
            raum_.entferne(fd);
            puffer_.erase(fd);
            return false;
        }
        ++zustand_->verbindungen;
        return true;
    }

    void nimm_zurueck() {
        std::uint64_t zahl;
        [[maybe_unused]] const auto n = ::read(zustand_->rueckgabe, &zahl, sizeof zahl);
        std::vector<std::pair<int, std::string>> zurueck;
        {
            std::lock_guard lock(zustand_->sperre);
            zurueck.swap(zustand_->zurueck);
        }
        for (auto& [fd, schon] : zurueck) {
            --zustand_->verbindungen;  // counted again by halte()
            if (!halte(fd, std::move(schon))) ::close(fd);
        }
    }

    void lies(int fd) {
        const auto gehalten = puffer_.find(fd);
        if (gehalten == puffer_.end()) return;
        std::string& puffer = gehalten->second;
        char stueck[16 * 1024];
        const ssize_t n = ::recv(fd, stueck, sizeof stueck, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n <= 0) {
            raum_.entferne(fd);
            return beende({fd, Warteraum::Grund::leerlauf});
        }
        const std::size_t vorher = puffer.size();
        try {
            puffer.append(stueck, static_cast<std::size_t>(n));
        } catch (const std::bad_alloc&) {
            raum_.entferne(fd);
            ::epoll_ctl(zustand_->ereignisse, EPOLL_CTL_DEL, fd, nullptr);
            puffer_.erase(gehalten);
            lehne_ab(fd, zustand_->kein_speicher);
            --zustand_->verbindungen;
            return;
        }
        raum_.empfangen(fd, static_cast<std::size_t>(n), Uhr::now());
        if (kopfende(puffer, vorher >= 3 ? vorher - 3 : 0) || puffer.size() > KOPF_HOECHSTENS) uebergib(fd);
    }

    // A complete head: its connection goes to a thread of its own until the answer is out.
    void uebergib(int fd) {
        raum_.entferne(fd);
        ::epoll_ctl(zustand_->ereignisse, EPOLL_CTL_DEL, fd, nullptr);
        const auto gehalten = puffer_.find(fd);
        std::string puffer = std::move(gehalten->second);
        puffer_.erase(gehalten);
        bool gestartet = false;
        try {
            {
                std::lock_guard lock(zustand_->sperre);
                zustand_->arbeitend.insert(fd);
            }
            gestartet = starte_faden([zustand = zustand_, fd, puffer = std::move(puffer)]() mutable {
                const bool offen = bediene_koepfe(*zustand, fd, puffer);
                lass_los(*zustand, fd, std::move(puffer), offen);
            });
        } catch (const std::bad_alloc&) {
        }
        if (gestartet) return;
        // No thread to be had: this connection is answered and closed, others go on.
        {
            std::lock_guard lock(zustand_->sperre);
            zustand_->arbeitend.erase(fd);
        }
        lehne_ab(fd, zustand_->kein_speicher);
        --zustand_->verbindungen;
    }

    // The loop ends: the connections it holds are closed; those a thread serves end there.
    void raeume_auf() {
        for (const auto& [fd, puffer] : puffer_) {
            ::close(fd);
            --zustand_->verbindungen;
        }
        puffer_.clear();
        std::lock_guard lock(zustand_->sperre);
        zustand_->halt = true;
        for (const auto& [fd, schon] : zustand_->zurueck) {
            ::close(fd);
            --zustand_->verbindungen;
        }
        zustand_->zurueck.clear();
    }

    std::shared_ptr<Zustand> zustand_;
    Warteraum raum_;
    std::unordered_map<int, std::string> puffer_;  // every connection the loop holds
    std::optional<Uhr::time_point> pause_bis_;    // the listener rests until then
};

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
    if (e.hoechstens_verbindungen < 1 || e.kopf_frist.count() < 1 || e.leerlauf.count() < 1 ||
        e.kopf_schonfrist.count() < 0)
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

    zustand->lauscher = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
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
    zustand->zu_langsam = ganze_antwort(http::fehlerantwort(408, "Anfrage kam nicht rechtzeitig an"));

    zustand->wecker = ::eventfd(0, EFD_CLOEXEC);
    zustand->rueckgabe = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    zustand->ereignisse = ::epoll_create1(EPOLL_CLOEXEC);
    if (zustand->wecker < 0 || zustand->rueckgabe < 0 || zustand->ereignisse < 0)
        return std::unexpected(fehlertext(errno));
    for (int fd : {zustand->lauscher, zustand->wecker, zustand->rueckgabe}) {
        epoll_event ereignis{};
        ereignis.events = EPOLLIN;
        ereignis.data.fd = fd;
        if (::epoll_ctl(zustand->ereignisse, EPOLL_CTL_ADD, fd, &ereignis) < 0)
            return std::unexpected(fehlertext(errno));
    }

    std::unique_ptr<Server> server(new Server(zustand, zustand->port));
    try {
        server->annehmer_ = std::thread([zustand] { Schleife(zustand).laufe(); });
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
    ::close(zustand_->lauscher);
    zustand_->lauscher = -1;
    for (int fd : zustand_->arbeitend) ::shutdown(fd, SHUT_RDWR);
    zustand_->leer.wait_for(lock, std::chrono::seconds(5), [this] { return zustand_->arbeitend.empty(); });
}

}  // namespace dienst
