#include "lesedienst/portal.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cstring>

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

}  // namespace

// One answer's state, as libcurl's callbacks see it.
struct Portalabruf::Zustand {
    CURL* griff = nullptr;
    std::uint64_t erstes = 0;  // the range asked for
    std::uint64_t letztes = 0;
    std::span<std::byte> ziel;  // where the body goes during `weiter`
    std::size_t gefuellt = 0;
    bool behalten = true;  // keep the body of a 206; the size request keeps none
    std::size_t genommen = 0;
    std::size_t verworfen = 0;
    std::size_t schon = 0;  // bytes of a paused chunk already taken: libcurl hands the chunk again
    bool pausiert = false;
    bool koepfe_fertig = false;
    bool selbst_beendet = false;  // stopped here on purpose: not a failure of the connection
    bool bereich_geprueft = false;
    bool fremder_bereich = false;
    std::optional<std::string> content_range;
    std::array<char, CURL_ERROR_SIZE> fehlertext{};
    curl_slist* kopf = nullptr;

    ~Zustand() { curl_slist_free_all(kopf); }

    void neue_antwort() {
        gefuellt = 0;
        genommen = 0;
        verworfen = 0;
        schon = 0;
        pausiert = false;
        koepfe_fertig = false;
        selbst_beendet = false;
        bereich_geprueft = false;
        fremder_bereich = false;
        content_range.reset();
        fehlertext[0] = '\0';
    }
};

namespace {

using Zustand = Portalabruf::Zustand;

std::size_t bei_kopfzeile(char* daten, std::size_t, std::size_t n, void* zeiger) {
    auto& u = *static_cast<Zustand*>(zeiger);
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
    auto& u = *static_cast<Zustand*>(zeiger);
    long status = 0;
    curl_easy_getinfo(u.griff, CURLINFO_RESPONSE_CODE, &status);
    if (status != 206 || !u.behalten) {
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
    if (n <= u.schon) {  // cannot happen as libcurl hands a paused chunk again; taken already
        u.schon -= n;
        return n;
    }
    const std::size_t angeboten = n - u.schon;
    const std::uint64_t im_bereich = u.letztes - u.erstes + 1 - u.genommen;
    const auto k = static_cast<std::size_t>(
        std::min<std::uint64_t>({angeboten, u.ziel.size() - u.gefuellt, im_bereich}));
    std::memcpy(u.ziel.data() + u.gefuellt, daten + u.schon, k);
    u.gefuellt += k;
    u.genommen += k;
    if (k == angeboten) {
        u.schon = 0;
        return n;
    }
    if (k == im_bereich || u.ziel.empty()) {  // more than was asked for: no part of the range
        u.selbst_beendet = true;
        return 0;
    }
    // The piece is full: the transfer waits, with the rest of this chunk, for the next piece.
    u.schon += k;
    u.pausiert = true;
    return CURL_WRITEFUNC_PAUSE;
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

// A handle with the multi handle that moves its transfers on. The two stay together: the
// portal's connection waits in the multi handle's cache for the handle's next request.
struct Portalclient::Griff {
    CURL* einzeln = nullptr;
    CURLM* multi = nullptr;

    ~Griff() {
        if (einzeln) curl_easy_cleanup(einzeln);
        if (multi) curl_multi_cleanup(multi);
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
    for (Griff* griff : pool_) delete griff;
}

Portalclient::Griff* Portalclient::nimm_griff() {
    {
        std::lock_guard lock(pool_sperre_);
        if (!pool_.empty()) {
            Griff* griff = pool_.back();
            pool_.pop_back();
            return griff;
        }
    }
    auto griff = std::make_unique<Griff>();
    griff->einzeln = curl_easy_init();
    griff->multi = curl_multi_init();
    if (!griff->einzeln || !griff->multi) return nullptr;
    return griff.release();
}

void Portalclient::gib_zurueck(Griff* griff) {
    std::lock_guard lock(pool_sperre_);
    pool_.push_back(griff);
}

Portalantwort Portalclient::hole(std::uint64_t erstes, std::uint64_t letztes, std::span<std::byte> ziel) {
    Portalabruf abruf(*this, erstes, letztes, !ziel.empty());
    std::size_t gefuellt = 0;
    while (!abruf.fertig()) gefuellt += abruf.weiter(ziel.subspan(gefuellt));
    return abruf.antwort();
}

Portalabruf::Portalabruf(Portalclient& client, std::uint64_t erstes, std::uint64_t letztes, bool behalten)
    : client_(client), z_(std::make_unique<Zustand>()), adresse_(client.adresse_) {
    griff_ = client.nimm_griff();
    if (!griff_) {
        antwort_.verbindungsfehler = curl_easy_strerror(CURLE_OUT_OF_MEMORY);
        fertig_ = true;
        return;
    }
    CURL* griff = griff_->einzeln;
    z_->griff = griff;
    z_->erstes = erstes;
    z_->letztes = letztes;
    z_->behalten = behalten;
    const std::string range = "Range: bytes=" + std::to_string(erstes) + "-" + std::to_string(letztes);
    z_->kopf = curl_slist_append(nullptr, range.c_str());
    const Portaleinstellungen& e = client.einstellungen_;

    curl_easy_setopt(griff, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(griff, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(griff, CURLOPT_HTTPHEADER, z_->kopf);
    curl_easy_setopt(griff, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(griff, CURLOPT_FOLLOWLOCATION, 0L);  // followed below, each target checked
    curl_easy_setopt(griff, CURLOPT_CONNECTTIMEOUT, e.verbindungsgrenze_s);
    // A stall, not a slow portal: fewer than 1 byte per second over the whole limit.
    curl_easy_setopt(griff, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(griff, CURLOPT_LOW_SPEED_TIME, e.lesegrenze_s);
    curl_easy_setopt(griff, CURLOPT_SHARE, client.geteilt_->teilung);
    curl_easy_setopt(griff, CURLOPT_BUFFERSIZE, 262144L);
    curl_easy_setopt(griff, CURLOPT_USERAGENT, "Rovena Viewer");
    if (!e.ca_datei.empty()) curl_easy_setopt(griff, CURLOPT_CAINFO, e.ca_datei.c_str());
    curl_easy_setopt(griff, CURLOPT_ERRORBUFFER, z_->fehlertext.data());
    curl_easy_setopt(griff, CURLOPT_HEADERFUNCTION, bei_kopfzeile);
    curl_easy_setopt(griff, CURLOPT_HEADERDATA, z_.get());
    curl_easy_setopt(griff, CURLOPT_WRITEFUNCTION, bei_daten);
    curl_easy_setopt(griff, CURLOPT_WRITEDATA, z_.get());
    curl_easy_setopt(griff, CURLOPT_NOPROGRESS, 1L);
    starte();
}

Portalabruf::~Portalabruf() {
    if (!griff_) return;
    // Removing a transfer that has not ended closes its connection: the rest of its answer
    // would otherwise stand in the way of the next request.
    if (laeuft_) curl_multi_remove_handle(griff_->multi, griff_->einzeln);
    curl_easy_setopt(griff_->einzeln, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(griff_->einzeln, CURLOPT_ERRORBUFFER, nullptr);
    client_.gib_zurueck(griff_);
}

void Portalabruf::starte() {
    curl_easy_setopt(griff_->einzeln, CURLOPT_URL, adresse_.c_str());
    z_->neue_antwort();
    const CURLMcode ergebnis = curl_multi_add_handle(griff_->multi, griff_->einzeln);
    if (ergebnis != CURLM_OK) {
        antwort_.verbindungsfehler = curl_multi_strerror(ergebnis);
        fertig_ = true;
        return;
    }
    laeuft_ = true;
}

bool Portalabruf::nach_ende(int code) {
    CURL* griff = griff_->einzeln;
    curl_multi_remove_handle(griff_->multi, griff);
    laeuft_ = false;
    const auto ergebnis = static_cast<CURLcode>(code);
    auto& u = *z_;
    antwort_ = Portalantwort{};  // only the last answer of a chain counts
    curl_easy_getinfo(griff, CURLINFO_RESPONSE_CODE, &antwort_.status);
    if (ergebnis != CURLE_OK && !u.selbst_beendet) {
        const std::string text = u.fehlertext[0] ? u.fehlertext.data() : curl_easy_strerror(ergebnis);
        if (u.koepfe_fertig) {
            antwort_.abbruch = text;
        } else {
            antwort_.verbindungsfehler = text;
        }
    }
    antwort_.content_range = u.content_range;
    antwort_.koerper = u.genommen;
    antwort_.fremder_bereich = u.fremder_bereich;

    char* ziel_adresse = nullptr;
    if (antwort_.verbindungsfehler || antwort_.status < 300 || antwort_.status > 399 ||
        curl_easy_getinfo(griff, CURLINFO_REDIRECT_URL, &ziel_adresse) != CURLE_OK || !ziel_adresse)
        return false;
    if (weitergeleitet_ == client_.einstellungen_.weiterleitungen) {
        antwort_.verbindungsfehler = "Maximum (" + std::to_string(weitergeleitet_) + ") redirects followed";
        return false;
    }
    // A redirect leads only where a link could have led, and never from https to http.
    auto naechste = uebergabe::portaladresse(ziel_adresse, portal_endung());
    if (!naechste || (ist_https(adresse_) && !ist_https(*naechste))) {
        antwort_.verbindungsfehler = "Weiterleitung an eine nicht erlaubte Adresse abgelehnt";
        return false;
    }
    adresse_ = std::move(*naechste);
    ++weitergeleitet_;
    starte();
    return !fertig_;
}

std::size_t Portalabruf::weiter(std::span<std::byte> ziel) {
    if (fertig_) return 0;
    auto& u = *z_;
    u.ziel = ziel;
    u.gefuellt = 0;
    const auto satt = [&] { return u.pausiert || (!ziel.empty() && u.gefuellt == ziel.size()); };
    if (u.pausiert) {
        // The chunk that did not fit comes again, here or in the next round.
        u.pausiert = false;
        curl_easy_pause(griff_->einzeln, CURLPAUSE_CONT);
    }
    while (!satt() && !fertig_) {
        int laufend = 0;
        if (const CURLMcode fehler = curl_multi_perform(griff_->multi, &laufend); fehler != CURLM_OK) {
            curl_multi_remove_handle(griff_->multi, griff_->einzeln);
            laeuft_ = false;
            antwort_ = Portalantwort{};
            antwort_.verbindungsfehler = curl_multi_strerror(fehler);
            fertig_ = true;
            break;
        }
        int wartend = 0;
        std::optional<int> ende;
        while (CURLMsg* nachricht = curl_multi_info_read(griff_->multi, &wartend))
            if (nachricht->msg == CURLMSG_DONE) ende = nachricht->data.result;
        if (ende) {
            if (!nach_ende(*ende)) fertig_ = true;
            continue;
        }
        if (satt()) break;
        // Wakes when data arrives, and at least once a second for libcurl's time limits.
        curl_multi_poll(griff_->multi, nullptr, 0, 1000, nullptr);
    }
    u.ziel = {};
    return u.gefuellt;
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
    : portal_(std::move(portal)), gelesen_(offset), ende_(offset + laenge) {}

Portalstrom::~Portalstrom() = default;

std::expected<void, std::string> Portalstrom::lies(std::span<std::byte> ziel) {
    if (ziel.empty()) return {};
    if (ziel.size() > ende_ - gelesen_) return std::unexpected(std::string(TEXT_PORTAL_KUERZER));
    if (fehler_) return std::unexpected(*fehler_);
    std::size_t gefuellt = 0;
    while (gefuellt < ziel.size()) {
        if (!abruf_) abruf_ = std::make_unique<Portalabruf>(*portal_.client, gelesen_ + gefuellt, ende_ - 1);
        gefuellt += abruf_->weiter(ziel.subspan(gefuellt));
        if (gefuellt == ziel.size() || !abruf_->fertig()) continue;
        // The answer has ended short of the piece: the portal's message, or the rest asked again.
        fehler_ = fehler_nach(abruf_->antwort());
        abruf_.reset();
        if (fehler_) return std::unexpected(*fehler_);
    }
    gelesen_ += gefuellt;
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

namespace {
std::mutex einstellungen_sperre;
Portaleinstellungen gesetzte_einstellungen;
}  // namespace

void setze_portaleinstellungen(Portaleinstellungen einstellungen) {
    std::lock_guard lock(einstellungen_sperre);
    gesetzte_einstellungen = std::move(einstellungen);
}

std::expected<Projekt, std::string> oeffne_link(const std::string& text) {
    Portaleinstellungen einstellungen;
    {
        std::lock_guard lock(einstellungen_sperre);
        einstellungen = gesetzte_einstellungen;
    }
    return oeffne_link(text, einstellungen);
}

}  // namespace lesedienst
