#include "lesedienst/portal.hpp"

#include <curl/curl.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <new>

#include "lesedienst/bereich.hpp"
#include "lesedienst/inhaltsverzeichnis.hpp"
#include "lesedienst/oeffne.hpp"
#include "uebergabe/portallink.hpp"

#ifndef RV_PORTAL_ENDUNG
#error "RV_PORTAL_ENDUNG (the portal's host-name suffix) is set by the build"
#endif

namespace lesedienst {
namespace {

// The body of an answer that is not kept (the size request, redirects, errors) is read only up
// to this much, so that the connection can serve the next request; beyond it the transfer stops.
constexpr std::size_t VERWERFEN_HOECHSTENS = 65536;

// How far a streamed range is fetched ahead of its reader: a few of the sender's pieces, so
// that the portal's answer keeps arriving while a piece is sent, and each stream in flight
// costs a fixed amount however long its range and however slow its reader.
constexpr std::size_t VORRAT = 512 * 1024;

// Stores of streams that have ended, kept for the next ones: a range read after a range (a video
// played on) takes one that is ready, while after a burst of streams the rest go back to the
// system whole, instead of staying in the allocator's pools.
class Vorratslager {
public:
    Vorratslager() { frei_.reserve(BEHALTEN); }  // giving one back never allocates

    std::byte* nimm() {
        {
            std::lock_guard lock(sperre_);
            if (!frei_.empty()) {
                std::byte* vorrat = frei_.back();
                frei_.pop_back();
                return vorrat;
            }
        }
        void* neu = ::mmap(nullptr, VORRAT, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (neu == MAP_FAILED) throw std::bad_alloc();
        return static_cast<std::byte*>(neu);
    }

    void gib(std::byte* vorrat) {
        {
            std::lock_guard lock(sperre_);
            if (frei_.size() < BEHALTEN) {
                frei_.push_back(vorrat);
                return;
            }
        }
        ::munmap(vorrat, VORRAT);
    }

private:
    static constexpr std::size_t BEHALTEN = 4;
    std::mutex sperre_;
    std::vector<std::byte*> frei_;
};

Vorratslager& vorratslager() {
    static auto* lager = new Vorratslager;  // never destroyed: streams may end while the program does
    return *lager;
}

// Threads that fetch streamed ranges, kept a while after their range for the next one: a video
// played on asks for range after range, and starting a thread for each cost more than its
// bytes. A thread idle for a few seconds ends, so a burst of streams leaves none behind.
class Holfaeden {
public:
    void starte(std::function<void()> arbeit) {
        {
            std::lock_guard lock(sperre_);
            if (wartend_ > auftraege_.size()) {
                auftraege_.push_back(std::move(arbeit));
                da_.notify_one();
                return;
            }
        }
        std::thread([this, arbeit = std::move(arbeit)]() mutable { arbeite(std::move(arbeit)); }).detach();
    }

private:
    void arbeite(std::function<void()> arbeit) {
        for (;;) {
            arbeit();
            arbeit = nullptr;
            std::unique_lock lock(sperre_);
            ++wartend_;
            const bool neu = da_.wait_for(lock, std::chrono::seconds(3), [&] { return !auftraege_.empty(); });
            --wartend_;
            if (!neu) return;
            arbeit = std::move(auftraege_.front());
            auftraege_.pop_front();
        }
    }

    std::mutex sperre_;
    std::condition_variable da_;
    std::deque<std::function<void()>> auftraege_;
    std::size_t wartend_ = 0;  // threads waiting for work
};

Holfaeden& holfaeden() {
    static auto* faeden = new Holfaeden;  // never destroyed: its threads may still wait at exit
    return *faeden;
}

std::string keine_verbindung(std::string_view fehler) {
    return "Keine Verbindung zum Auftragsplaner (" + std::string(fehler) +
           "). Ohne Internet die Datei bitte herunterladen.";
}

char klein(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool beginnt_ohne_gross(std::string_view text, std::string_view anfang) {
    if (text.size() < anfang.size()) return false;
    for (std::size_t i = 0; i < anfang.size(); ++i)
        if (klein(text[i]) != klein(anfang[i])) return false;
    return true;
}

// One transfer's state, seen by libcurl's callbacks.
struct Uebertragung {
    CURL* griff = nullptr;
    const Senke* senke = nullptr;
    const std::atomic<bool>* halt = nullptr;
    std::uint64_t erstes = 0;  // the range asked for
    std::uint64_t letztes = 0;
    bool bereich_geprueft = false;
    bool fremder_bereich = false;
    std::size_t genommen = 0;
    std::size_t verworfen = 0;
    bool koepfe_fertig = false;
    bool selbst_beendet = false;  // stopped here on purpose: not a failure of the connection
    std::optional<std::string> content_range;
};

std::size_t bei_kopfzeile(char* daten, std::size_t, std::size_t n, void* zeiger) {
    auto& u = *static_cast<Uebertragung*>(zeiger);
    std::string_view zeile(daten, n);
    while (!zeile.empty() && (zeile.back() == '\n' || zeile.back() == '\r')) zeile.remove_suffix(1);
    if (zeile.starts_with("HTTP/")) {  // a new answer (after an interim 1xx): start over
        u.koepfe_fertig = false;
        u.content_range.reset();
    } else if (zeile.empty()) {
        u.koepfe_fertig = true;
    } else if (beginnt_ohne_gross(zeile, "content-range:")) {
        std::string_view wert = zeile.substr(14);
        while (!wert.empty() && (wert.front() == ' ' || wert.front() == '\t')) wert.remove_prefix(1);
        if (!u.content_range) u.content_range = std::string(wert);
    }
    return n;
}

std::size_t bei_daten(char* daten, std::size_t, std::size_t n, void* zeiger) {
    auto& u = *static_cast<Uebertragung*>(zeiger);
    long status = 0;
    curl_easy_getinfo(u.griff, CURLINFO_RESPONSE_CODE, &status);
    if (status != 206 || !*u.senke) {
        u.verworfen += n;
        if (u.verworfen <= VERWERFEN_HOECHSTENS) return n;
        u.selbst_beendet = true;
        return 0;
    }
    if (!u.bereich_geprueft) {
        // Bytes from elsewhere in the file would be shown as the ones asked for: such an answer
        // is refused before any of its body is taken.
        u.bereich_geprueft = true;
        const auto bereich = u.content_range ? bereich_aus_content_range(*u.content_range) : std::nullopt;
        if (!bereich || bereich->erstes != u.erstes || bereich->letztes > u.letztes) {
            u.fremder_bereich = true;
            u.selbst_beendet = true;
            return 0;
        }
    }
    const std::size_t genommen = (*u.senke)({reinterpret_cast<const std::byte*>(daten), n});
    u.genommen += genommen;
    if (genommen < n) {  // more than was asked for, or the reader is gone
        u.selbst_beendet = true;
        return 0;
    }
    return n;
}

// Called about once a second, also while nothing arrives.
int bei_fortschritt(void* zeiger, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& u = *static_cast<Uebertragung*>(zeiger);
    if (u.halt && u.halt->load()) {
        const_cast<Uebertragung&>(u).selbst_beendet = true;
        return 1;
    }
    return 0;
}

void global_einmal() {
    static std::once_flag einmal;
    std::call_once(einmal, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool ist_https(std::string_view adresse) { return adresse.starts_with("https:"); }

}  // namespace

std::string_view portal_endung() { return RV_PORTAL_ENDUNG; }

std::expected<Portalantwort, std::string> pruefe_antwort(Portalantwort antwort) {
    if (antwort.verbindungsfehler) return std::unexpected(keine_verbindung(*antwort.verbindungsfehler));
    if (antwort.status == 403) return std::unexpected(std::string(TEXT_LINK_ABGELAUFEN));
    if (antwort.status >= 400)
        return std::unexpected("Der Auftragsplaner antwortet mit Fehler " + std::to_string(antwort.status) + ".");
    return antwort;
}

// Name lookups and TLS sessions, shared by all handles of one client under their own locks.
struct Portalclient::Geteilt {
    CURLSH* teilung = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> sperren;

    ~Geteilt() {
        if (teilung) curl_share_cleanup(teilung);
    }
};

Portalclient::Portalclient(std::string adresse, Portaleinstellungen einstellungen, std::unique_ptr<Geteilt> geteilt)
    : adresse_(std::move(adresse)), einstellungen_(std::move(einstellungen)), geteilt_(std::move(geteilt)) {}

std::expected<std::shared_ptr<Portalclient>, std::string> Portalclient::erzeuge(std::string adresse,
                                                                                 Portaleinstellungen einstellungen) {
    global_einmal();
    auto geteilt = std::make_unique<Geteilt>();
    geteilt->teilung = curl_share_init();
    if (!geteilt->teilung) return std::unexpected(keine_verbindung(curl_share_strerror(CURLSHE_NOMEM)));
    const auto sperre = +[](CURL*, curl_lock_data daten, curl_lock_access, void* zeiger) {
        static_cast<Geteilt*>(zeiger)->sperren[daten].lock();
    };
    const auto entsperre = +[](CURL*, curl_lock_data daten, void* zeiger) {
        static_cast<Geteilt*>(zeiger)->sperren[daten].unlock();
    };
    curl_share_setopt(geteilt->teilung, CURLSHOPT_LOCKFUNC, sperre);
    curl_share_setopt(geteilt->teilung, CURLSHOPT_UNLOCKFUNC, entsperre);
    curl_share_setopt(geteilt->teilung, CURLSHOPT_USERDATA, geteilt.get());
    curl_share_setopt(geteilt->teilung, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(geteilt->teilung, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    return std::shared_ptr<Portalclient>(new Portalclient(std::move(adresse), std::move(einstellungen), std::move(geteilt)));
}

Portalclient::~Portalclient() {
    // Handles go before the share they use.
    for (void* griff : pool_) curl_easy_cleanup(static_cast<CURL*>(griff));
}

void* Portalclient::nimm_griff() {
    {
        std::lock_guard lock(pool_sperre_);
        if (!pool_.empty()) {
            void* griff = pool_.back();
            pool_.pop_back();
            return griff;
        }
    }
    return curl_easy_init();
}

void Portalclient::gib_zurueck(void* griff) {
    std::lock_guard lock(pool_sperre_);
    pool_.push_back(griff);
}

Portalantwort Portalclient::hole(std::uint64_t erstes, std::uint64_t letztes, std::span<std::byte> ziel) {
    std::size_t gefuellt = 0;
    const Senke senke = [&](std::span<const std::byte> daten) {
        const std::size_t nimm = std::min(daten.size(), ziel.size() - gefuellt);
        std::memcpy(ziel.data() + gefuellt, daten.data(), nimm);
        gefuellt += nimm;
        return nimm;
    };
    return hole(erstes, letztes, ziel.empty() ? Senke() : senke);
}

Portalantwort Portalclient::hole(std::uint64_t erstes, std::uint64_t letztes, const Senke& senke,
                                 const std::atomic<bool>* halt) {
    Portalantwort antwort;
    CURL* griff = static_cast<CURL*>(nimm_griff());
    if (!griff) {
        antwort.verbindungsfehler = curl_easy_strerror(CURLE_OUT_OF_MEMORY);
        return antwort;
    }
    const std::string range = "Range: bytes=" + std::to_string(erstes) + "-" + std::to_string(letztes);
    curl_slist* kopf = curl_slist_append(nullptr, range.c_str());
    std::array<char, CURL_ERROR_SIZE> fehlertext{};
    Uebertragung u;
    u.griff = griff;
    u.senke = &senke;
    u.halt = halt;
    u.erstes = erstes;
    u.letztes = letztes;

    curl_easy_setopt(griff, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(griff, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(griff, CURLOPT_HTTPHEADER, kopf);
    curl_easy_setopt(griff, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(griff, CURLOPT_FOLLOWLOCATION, 0L);  // followed below, each target checked
    curl_easy_setopt(griff, CURLOPT_CONNECTTIMEOUT, einstellungen_.verbindungsgrenze_s);
    // A stall, not a slow portal: fewer than 1 byte per second over the whole limit.
    curl_easy_setopt(griff, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(griff, CURLOPT_LOW_SPEED_TIME, einstellungen_.lesegrenze_s);
    curl_easy_setopt(griff, CURLOPT_SHARE, geteilt_->teilung);
    curl_easy_setopt(griff, CURLOPT_BUFFERSIZE, 262144L);
    curl_easy_setopt(griff, CURLOPT_USERAGENT, "Rovena Viewer");
    if (!einstellungen_.ca_datei.empty()) curl_easy_setopt(griff, CURLOPT_CAINFO, einstellungen_.ca_datei.c_str());
    curl_easy_setopt(griff, CURLOPT_ERRORBUFFER, fehlertext.data());
    curl_easy_setopt(griff, CURLOPT_HEADERFUNCTION, bei_kopfzeile);
    curl_easy_setopt(griff, CURLOPT_HEADERDATA, &u);
    curl_easy_setopt(griff, CURLOPT_WRITEFUNCTION, bei_daten);
    curl_easy_setopt(griff, CURLOPT_WRITEDATA, &u);
    curl_easy_setopt(griff, CURLOPT_XFERINFOFUNCTION, bei_fortschritt);
    curl_easy_setopt(griff, CURLOPT_XFERINFODATA, &u);
    curl_easy_setopt(griff, CURLOPT_NOPROGRESS, halt ? 0L : 1L);

    std::string adresse = adresse_;
    for (int weitergeleitet = 0;; ++weitergeleitet) {
        curl_easy_setopt(griff, CURLOPT_URL, adresse.c_str());
        antwort = Portalantwort{};  // only the last answer of a chain counts
        fehlertext[0] = '\0';
        u.genommen = 0;
        u.verworfen = 0;
        u.koepfe_fertig = false;
        u.selbst_beendet = false;
        u.bereich_geprueft = false;
        u.fremder_bereich = false;
        u.content_range.reset();
        const CURLcode ergebnis = curl_easy_perform(griff);
        curl_easy_getinfo(griff, CURLINFO_RESPONSE_CODE, &antwort.status);
        if (ergebnis != CURLE_OK && !u.selbst_beendet) {
            const std::string text = fehlertext[0] ? fehlertext.data() : curl_easy_strerror(ergebnis);
            if (u.koepfe_fertig) {
                antwort.abbruch = text;
            } else {
                antwort.verbindungsfehler = text;
            }
        }
        antwort.content_range = u.content_range;
        antwort.koerper = u.genommen;
        antwort.fremder_bereich = u.fremder_bereich;

        char* ziel_adresse = nullptr;
        if (antwort.verbindungsfehler || antwort.status < 300 || antwort.status > 399 ||
            curl_easy_getinfo(griff, CURLINFO_REDIRECT_URL, &ziel_adresse) != CURLE_OK || !ziel_adresse)
            break;
        if (weitergeleitet == einstellungen_.weiterleitungen) {
            antwort.verbindungsfehler = "Maximum (" + std::to_string(weitergeleitet) + ") redirects followed";
            break;
        }
        // A redirect leads only where a link could have led, and never from https to http.
        auto naechste = uebergabe::portaladresse(ziel_adresse, portal_endung());
        if (!naechste || (ist_https(adresse) && !ist_https(*naechste))) {
            antwort.verbindungsfehler = "Weiterleitung an eine nicht erlaubte Adresse abgelehnt";
            break;
        }
        adresse = std::move(*naechste);
    }

    curl_easy_setopt(griff, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(griff, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(kopf);
    gib_zurueck(griff);
    return antwort;
}

namespace {

// After an answer that brought less than its range: the portal's message, or nothing when the
// rest may be asked for again.
std::optional<std::string> fehler_nach(Portalantwort roh) {
    auto antwort = pruefe_antwort(std::move(roh));
    if (!antwort) return antwort.error();
    if (antwort->status != 206 || antwort->fremder_bereich) return std::string(TEXT_KEINE_TEILSTUECKE);
    if (antwort->abbruch) return "Verbindung abgebrochen: " + *antwort->abbruch;
    if (antwort->koerper == 0) return std::string(TEXT_PORTAL_KUERZER);
    return std::nullopt;
}

}  // namespace

std::expected<void, std::string> lies_portal(const Portal& portal, std::uint64_t offset, std::span<std::byte> ziel) {
    if (ziel.empty()) return {};
    if (offset > UINT64_MAX - (ziel.size() - 1)) return std::unexpected(std::string(TEXT_PORTAL_KUERZER));
    const std::uint64_t letztes = offset + (ziel.size() - 1);
    std::size_t geholt = 0;
    while (geholt < ziel.size()) {
        const auto antwort = portal.client->hole(offset + geholt, letztes, ziel.subspan(geholt));
        geholt += antwort.koerper;
        if (geholt == ziel.size() && !antwort.abbruch) break;
        if (auto fehler = fehler_nach(antwort)) return std::unexpected(std::move(*fehler));
    }
    return {};
}

Portalstrom::Portalstrom(Portal portal, std::uint64_t offset, std::uint64_t laenge)
    : portal_(std::move(portal)), gelesen_(offset), geholt_(offset), ende_(offset + laenge) {}

Portalstrom::~Portalstrom() {
    {
        std::lock_guard lock(sperre_);
        halt_ = true;
    }
    platz_da_.notify_all();
    if (gestartet_) {
        std::unique_lock lock(sperre_);
        daten_da_.wait(lock, [&] { return fertig_; });
    }
    if (vorrat_) vorratslager().gib(vorrat_);
}

// The thread's work: the rest of the range, asked again from where a short answer ended, until
// all is in the store, the portal fails, or the reader has gone.
void Portalstrom::hole_alles() {
    for (;;) {
        // Only this thread moves `geholt_`: it reads it without the lock.
        auto antwort = portal_.client->hole(
            geholt_, ende_ - 1, [this](std::span<const std::byte> daten) { return nimm(daten); }, &halt_);
        std::lock_guard lock(sperre_);
        if (geholt_ == ende_ || halt_) break;
        if (auto fehler = fehler_nach(std::move(antwort))) {
            fehler_ = std::move(fehler);
            break;
        }
    }
    std::lock_guard lock(sperre_);
    fertig_ = true;
    daten_da_.notify_all();
}

// Bytes are copied outside the lock: the thread writes only where the reader has taken its
// bytes, the reader reads only what the thread has put in; the lock guards the two marks.
std::size_t Portalstrom::nimm(std::span<const std::byte> daten) {
    std::size_t genommen = 0;
    std::unique_lock lock(sperre_);
    while (genommen < daten.size() && geholt_ < ende_) {  // more than the range: the rest is no part of it
        // A full store is waited on until it has room for the whole chunk, or half of the
        // store: the reader then sends several pieces before it has to wake this thread.
        const std::size_t noetig = std::min(daten.size() - genommen, VORRAT / 2);
        if (VORRAT - (geholt_ - gelesen_) < noetig) {
            holer_wartet_auf_ = noetig;
            platz_da_.wait(lock, [&] { return halt_ || VORRAT - (geholt_ - gelesen_) >= noetig; });
            holer_wartet_auf_ = 0;
        }
        if (halt_) break;
        const std::size_t stelle = static_cast<std::size_t>(geholt_ % VORRAT);
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(
            {daten.size() - genommen, VORRAT - (geholt_ - gelesen_), VORRAT - stelle, ende_ - geholt_}));
        lock.unlock();
        std::memcpy(vorrat_ + stelle, daten.data() + genommen, n);
        lock.lock();
        geholt_ += n;
        genommen += n;
        if (leser_wartet_auf_ && geholt_ - gelesen_ >= leser_wartet_auf_) daten_da_.notify_all();
    }
    return genommen;
}

std::expected<void, std::string> Portalstrom::lies(std::span<std::byte> ziel) {
    if (ziel.empty()) return {};
    std::unique_lock lock(sperre_);
    if (ziel.size() > ende_ - gelesen_) return std::unexpected(std::string(TEXT_PORTAL_KUERZER));
    if (!gestartet_) {
        vorrat_ = vorratslager().nimm();
        holfaeden().starte([this] { hole_alles(); });
        gestartet_ = true;
    }
    std::size_t gefuellt = 0;
    while (gefuellt < ziel.size()) {
        const std::size_t noetig = std::min(ziel.size() - gefuellt, VORRAT / 2);
        if (geholt_ - gelesen_ < noetig && !fertig_) {
            leser_wartet_auf_ = noetig;
            daten_da_.wait(lock, [&] { return fertig_ || geholt_ - gelesen_ >= noetig; });
            leser_wartet_auf_ = 0;
        }
        const auto da = static_cast<std::size_t>(geholt_ - gelesen_);
        if (da == 0) return std::unexpected(fehler_ ? *fehler_ : std::string(TEXT_PORTAL_KUERZER));
        const std::size_t stelle = static_cast<std::size_t>(gelesen_ % VORRAT);
        const std::size_t n = std::min({ziel.size() - gefuellt, da, VORRAT - stelle});
        lock.unlock();
        std::memcpy(ziel.data() + gefuellt, vorrat_ + stelle, n);
        lock.lock();
        gelesen_ += n;
        gefuellt += n;
        if (holer_wartet_auf_ && VORRAT - (geholt_ - gelesen_) >= holer_wartet_auf_) platz_da_.notify_all();
    }
    return {};
}

std::expected<Projekt, std::string> oeffne_link(const std::string& text, const Portaleinstellungen& einstellungen) {
    auto link = uebergabe::lies_portallink(text, portal_endung());
    if (!link) return std::unexpected(std::string(TEXT_LINK_ABGELEHNT));
    auto client = Portalclient::erzeuge(link->adresse, einstellungen);
    if (!client) return std::unexpected(client.error());

    auto antwort = pruefe_antwort((*client)->hole(0, 0, std::span<std::byte>()));
    if (!antwort) return std::unexpected(antwort.error());
    const auto groesse = antwort->content_range ? gesamtlaenge(*antwort->content_range) : std::nullopt;
    if (!groesse) return std::unexpected(std::string(TEXT_KEINE_GROESSE));
    return lies_inhaltsverzeichnis(Portal{std::move(link->adresse), std::move(*client)}, *groesse,
                                   std::move(link->name));
}

std::expected<Projekt, std::string> oeffne_link(const std::string& text) { return oeffne_link(text, {}); }

}  // namespace lesedienst
