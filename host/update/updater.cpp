/*
 * Checks for a newer release and, as a separate step, downloads, verifies and installs it. A check
 * fetches the manifest and leaves the offer in OFFEN; the install step takes it out again, so a
 * check has to come first and an offer serves one attempt. A program owned by a package gets a
 * verified .deb saved in a folder, any other goes through installiere and a restart. Both ways
 * share lade_und_pruefe, which feeds the two atomic progress counters while it runs.
 */
#include "update/updater.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <span>
#include <system_error>
#include <utility>

#include "update/abruf.hpp"
#include "update/eingebaut.hpp"
#include "update/neustart.hpp"
#include "update/paketverwaltung.hpp"

namespace updater {

OffenesUpdate OFFEN;
std::atomic<std::uint64_t> GELADEN{0};
std::atomic<std::uint64_t> GESAMT{0};

namespace {

// Moves the offer out under the lock, so two install calls at the same time cannot both get it:
// the second finds nullopt.
std::optional<Ausstehend> nimm_ausstehendes() {
    std::lock_guard sperre(OFFEN.sperre);
    return std::exchange(OFFEN.update, std::nullopt);
}

std::expected<std::string, std::string> pruefe_url(const std::string& text) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
    if (!url) return std::unexpected(std::string("libcurl ist nicht bereit"));
    if (const CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0); code != CURLUE_OK) {
        return std::unexpected("RV_UPDATE_URL ist keine gültige Adresse: " + std::string(curl_url_strerror(code)));
    }
    char* bereinigt = nullptr;
    curl_url_get(url.get(), CURLUPART_URL, &bereinigt, 0);
    // Copied into a string before curl_free releases libcurl's buffer; if libcurl gave none, the
    // text is used as it came.
    std::string ergebnis = bereinigt ? bereinigt : text;
    curl_free(bereinigt);
    return ergebnis;
}

// Owns an open descriptor and closes it at the end of the scope, on error returns too. A copy
// would close the same descriptor a second time.
struct Datei {
    int fd;
    ~Datei() { ::close(fd); }
};

// Downloads into `datei` while counting and hashing; then checks the signature.
std::expected<std::uint64_t, std::string> lade_und_pruefe(const Ausstehend& update, int datei) {
    // Parsed first, so a malformed signature fails before a byte is downloaded.
    auto signatur = lies_signatur(update.angebot.signatur);
    if (!signatur) return std::unexpected(signatur.error());
    Pruefer pruefer(std::move(*signatur), update.schluessel);
    std::uint64_t geladen = 0;
    Ladeziel ziel;
    ziel.laenge = [](std::uint64_t gesamt) { GESAMT.store(gesamt); };
    ziel.stueck = [&](std::span<const char> stueck) -> std::expected<void, std::string> {
        // write may take part of a piece: of 16384 bytes with 10000 taken, the next round writes
        // the remaining 6384. An interrupted call is repeated without moving on.
        for (std::size_t geschrieben = 0; geschrieben < stueck.size();) {
            const auto n = ::write(datei, stueck.data() + geschrieben, stueck.size() - geschrieben);
            if (n < 0) {
                if (errno == EINTR) continue;
                return std::unexpected("das Paket lässt sich nicht speichern: " +
                                       std::error_code(errno, std::generic_category()).message());
            }
            geschrieben += static_cast<std::size_t>(n);
        }
        pruefer.nimm(stueck);
        geladen += stueck.size();
        GELADEN.fetch_add(stueck.size());
        return {};
    };
    if (auto ok = lade(update.angebot.url, ziel); !ok) return std::unexpected(ok.error());
    // Comes after the whole download has passed through nimm; until it succeeds, the file's
    // contents count as unverified.
    if (auto ok = pruefer.pruefe(datei); !ok) return std::unexpected(ok.error());
    return geladen;
}

// The package manager's update: the release's Debian package, downloaded and verified into a
// hidden sibling of its name in `ordner`, which takes the name only when it is complete and
// its signature holds. Nothing of this program is touched.
std::expected<nlohmann::json, std::string> speichere_debian_paket(const Ausstehend& update,
                                                                  const std::optional<std::filesystem::path>& ordner) {
    if (!ordner) {
        return std::unexpected(std::string(TEXT_NICHT_GELADEN) + "kein Ordner für das Paket (HOME ist nicht gesetzt)");
    }
    // The version is a checked semantic version: letters, digits, ".", "-" and "+" only.
    const std::string name = "rovena-viewer_" + update.angebot.version + "_" + std::string(DEBIAN_ARCHITEKTUR) + ".deb";
    const std::filesystem::path ziel = *ordner / name;
    // Lies in the same folder as the target, so the rename below stays within one file system and
    // switches the name in one step.
    const std::filesystem::path teil = *ordner / ("." + name + ".rv-teil");
    ::unlink(teil.c_str());  // left by an earlier attempt that was cut off
    // O_EXCL makes the open fail if the name exists again by now, even as a symbolic link, so the
    // bytes go into a file created here.
    const int fd = ::open(teil.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return std::unexpected(std::string(TEXT_NICHT_GELADEN) + "in " + ordner->string() + " lässt sich nichts anlegen: " +
                               std::error_code(errno, std::generic_category()).message());
    }
    const Datei paket{fd};
    auto geladen = lade_und_pruefe(update, paket.fd);
    // Synced before the rename, so that after a crash the final name does not stand for data that
    // never reached the disk.
    if (geladen && ::fsync(paket.fd) != 0) {
        geladen = std::unexpected("das Paket lässt sich nicht speichern: " +
                                  std::error_code(errno, std::generic_category()).message());
    }
    if (geladen && ::rename(teil.c_str(), ziel.c_str()) != 0) {
        geladen = std::unexpected("das Paket lässt sich nicht als " + ziel.string() + " speichern: " +
                                  std::error_code(errno, std::generic_category()).message());
    }
    // One cleanup for a failed download, signature, sync or rename; a failed rename has left the
    // file under its temporary name.
    if (!geladen) {
        ::unlink(teil.c_str());
        return std::unexpected(std::string(TEXT_NICHT_GELADEN) + geladen.error());
    }
    return nlohmann::json{{"geladen", *geladen}, {"geprueft", true}, {"installiert", false}, {"datei", ziel.string()}};
}

// Where downloads go: the user's Downloads, or the home folder itself.
std::optional<std::filesystem::path> downloads() {
    const char* heim = std::getenv("HOME");
    if (heim == nullptr || *heim == '\0') return std::nullopt;
    std::error_code fehler;
    const std::filesystem::path ordner = std::filesystem::path(heim) / "Downloads";
    // The error_code overload does not throw: a Downloads folder that is missing or cannot be
    // examined gives the home folder instead.
    return std::filesystem::is_directory(ordner, fehler) ? ordner : std::filesystem::path(heim);
}

}  // namespace

std::expected<Updater, std::string> updater(const Testbetrieb& test) {
    Updater u;
    u.installiert = std::string(INSTALLIERTE_VERSION);
    const auto schluessel = lies_schluessel(EINGEBAUTER_SCHLUESSEL);
    if (!schluessel) return std::unexpected("Der eingebaute Update-Schlüssel ist ungültig: " + schluessel.error());
    u.schluessel = *schluessel;
    u.adresse = std::string(EINGEBAUTE_ADRESSE);
    // Tests point the check at a server on this machine; nothing else may replace the address.
    if (test.adresse) {
        const std::string& text = *test.adresse;
        // An address with neither prefix is ignored without an error and the built-in one stays.
        // One that has a prefix but that libcurl cannot parse ends the call with an error.
        for (const auto praefix : LOKALE_PRAEFIXE) {
            if (!text.starts_with(praefix)) continue;
            auto url = pruefe_url(text);
            if (!url) return std::unexpected(url.error());
            u.adresse = *url;
            break;
        }
    }
    return u;
}

std::expected<nlohmann::json, std::string> rv_update_pruefen(const Testbetrieb& test) {
    return rv_update_pruefen(test, eigenes_paket());
}

std::expected<nlohmann::json, std::string> rv_update_pruefen(const Testbetrieb& test,
                                                             const std::optional<std::string>& paket) {
    const auto u = updater(test);
    if (!u) return std::unexpected(u.error());
    const auto text = hole_text(u->adresse);
    if (!text) return std::unexpected("Die Update-Beschreibung konnte nicht geladen werden: " + text.error());
    auto angebot = paket ? lies_freigabe(*text, u->installiert, plattform(), DEBIAN_ART, true)
                         : lies_freigabe(*text, u->installiert, plattform(), PAKETART);
    if (!angebot) return std::unexpected(angebot.error());

    nlohmann::json antwort = nullptr;
    if (*angebot) {
        const auto& a = **angebot;
        // Filled before the offer is moved into OFFEN below; after the move its strings could no
        // longer be relied on.
        antwort = {{"version", a.version}, {"aktuell", a.aktuell}, {"notizen", a.notizen}, {"datum", a.datum}};
        if (paket) antwort["paketverwaltung"] = true;
    }
    // Locked after the network work, so a slow check does not hold up an install. A check that
    // failed above has not touched OFFEN and the earlier offer remains; one that found nothing
    // newer clears it.
    std::lock_guard sperre(OFFEN.sperre);
    OFFEN.update.reset();
    if (*angebot) OFFEN.update = Ausstehend{std::move(**angebot), u->schluessel, paket};
    return antwort;
}

std::expected<nlohmann::json, std::string> installiere_ausstehendes(const Installationsziel& ziel) {
    // From here on the offer is gone, whatever happens: after a failed install a new check is
    // needed.
    const auto update = nimm_ausstehendes();
    if (!update) return std::unexpected(std::string(TEXT_KEIN_UPDATE));
    GELADEN = 0;
    GESAMT = 0;
    if (update->paket) return speichere_debian_paket(*update, ziel.paketordner);

    // Beside the installation, so that unpacking reads from the same disk it writes to.
    const auto datei = download_datei(ziel.anwendung ? ziel.anwendung->ordner.parent_path() : std::filesystem::path());
    if (!datei) return std::unexpected(std::string(TEXT_NICHT_GELADEN) + datei.error());
    const Datei paket{*datei};
    const auto geladen = lade_und_pruefe(*update, paket.fd);
    if (!geladen) return std::unexpected(std::string(TEXT_NICHT_GELADEN) + geladen.error());

    // Tested before the application, so a download-only run also works where no installation was
    // found.
    if (ziel.nur_laden) {
        return nlohmann::json{{"geladen", *geladen}, {"geprueft", true}, {"installiert", false}};
    }
    if (!ziel.anwendung) return std::unexpected(std::string(TEXT_NICHT_INSTALLIERT) + ziel.anwendung.error());
    if (auto ok = installiere(paket.fd, *ziel.anwendung); !ok) {
        return std::unexpected(std::string(TEXT_NICHT_INSTALLIERT) + ok.error());
    }
    // rv_update_installieren sets neustart whenever anwendung holds a value, and the return above
    // covers the other case. When starte_neu succeeds no destructor runs here; its close-on-exec
    // mark is what closes the package file.
    if (auto ok = ziel.neustart(); !ok) {
        return std::unexpected("Das Update ist installiert, aber das Programm konnte nicht neu starten (" + ok.error() +
                               "). Bitte das Programm selbst neu starten.");
    }
    return nlohmann::json{{"geladen", *geladen}, {"geprueft", true}, {"installiert", true}};
}

std::expected<nlohmann::json, std::string> rv_update_installieren(const Testbetrieb& test) {
    Installationsziel ziel{eigene_anwendung(), {}, test.nur_laden, test.paketordner ? test.paketordner : downloads()};
    if (ziel.anwendung) {
        ziel.neustart = [programm = ziel.anwendung->ordner / ziel.anwendung->programm] { return starte_neu(programm); };
    }
    return installiere_ausstehendes(ziel);
}

nlohmann::json rv_update_stand() {
    // Two separate reads without a lock, so the values may stem from slightly different moments.
    return {{"geladen", GELADEN.load()}, {"gesamt", GESAMT.load()}};
}

}  // namespace updater
