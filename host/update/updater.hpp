#pragma once
// The update commands of the page: check for a newer version, download, verify and install it
// and restart, and the download's progress.
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "update/anwendungsordner.hpp"
#include "update/freigabe.hpp"
#include "update/minisign.hpp"

namespace updater {

inline constexpr std::string_view TEXT_KEIN_UPDATE = "Es liegt kein Update bereit – bitte das Programm neu starten.";
inline constexpr std::string_view TEXT_NICHT_GELADEN = "Das Update konnte nicht geladen oder nicht bestätigt werden: ";
inline constexpr std::string_view TEXT_NICHT_INSTALLIERT = "Das Update konnte nicht installiert werden: ";

// The only manifest addresses the test automation may name instead of the built-in one: a local
// test server.
inline constexpr std::string_view LOKALE_PRAEFIXE[] = {"http://127.0.0.1:", "http://localhost:"};

// The update commands' settings under the window's test automation; a user's start has none,
// and nothing else can change where updates come from.
struct Testbetrieb {
    std::optional<std::string> adresse;  // RV_UPDATE_URL: a local manifest in place of the built-in one
    bool nur_laden = false;              // RV_UPDATE_NUR_LADEN: download and verify, install nothing
    // RV_TEST_SPEICHERN_ORDNER: where a package install's download goes instead of Downloads
    std::optional<std::filesystem::path> paketordner;
};

// A configured updater for one check: the manifest's address, the key and the installed version.
struct Updater {
    std::string adresse;
    Schluessel schluessel;
    std::string installiert;
};

// The update found by the last check that reached the server, kept for the install command.
struct Ausstehend {
    Angebot angebot;
    Schluessel schluessel;
    // The package manager's package this program belongs to: the update is its Debian package,
    // downloaded for the package manager, never installed here.
    std::optional<std::string> paket;
};
struct OffenesUpdate {
    std::mutex sperre;
    std::optional<Ausstehend> update;
};
extern OffenesUpdate OFFEN;

// Bytes of the update package received so far, and its announced total (0 when unknown).
extern std::atomic<std::uint64_t> GELADEN;
extern std::atomic<std::uint64_t> GESAMT;

// The built-in settings, with the test's address in place of the built-in one when it names a
// local server.
std::expected<Updater, std::string> updater(const Testbetrieb& test);

// Blocking; run off the window's thread. Without a newer version: null. For a program of the
// package manager (eigenes_paket) the offer is the release's Debian package and says so
// ("paketverwaltung": true).
std::expected<nlohmann::json, std::string> rv_update_pruefen(const Testbetrieb& test);
// The same for a program that belongs to `paket`, or to no package.
std::expected<nlohmann::json, std::string> rv_update_pruefen(const Testbetrieb& test,
                                                             const std::optional<std::string>& paket);

// Blocking. Answers only when the test says download only, or with an error: after a
// successful installation the process is replaced by the new version.
std::expected<nlohmann::json, std::string> rv_update_installieren(const Testbetrieb& test);

// {"geladen": GELADEN, "gesamt": GESAMT}, at once.
nlohmann::json rv_update_stand();

// rv_update_installieren for a given application and restart (the command uses this program's
// own folder and replaces the process). A package install's update is only downloaded,
// verified and saved into `paketordner` as {geladen, geprueft, installiert: false, datei}.
struct Installationsziel {
    std::expected<Anwendung, std::string> anwendung;
    std::function<std::expected<void, std::string>()> neustart;
    bool nur_laden = false;  // download and verify only
    // Where the Debian package of a package install is saved (the user's Downloads).
    std::optional<std::filesystem::path> paketordner;
};
std::expected<nlohmann::json, std::string> installiere_ausstehendes(const Installationsziel& ziel);

}  // namespace updater
