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

// The only manifest addresses RV_UPDATE_URL may name instead of the built-in one: a local test server.
inline constexpr std::string_view LOKALE_PRAEFIXE[] = {"http://127.0.0.1:", "http://localhost:"};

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
};
struct OffenesUpdate {
    std::mutex sperre;
    std::optional<Ausstehend> update;
};
extern OffenesUpdate OFFEN;

// Bytes of the update package received so far, and its announced total (0 when unknown).
extern std::atomic<std::uint64_t> GELADEN;
extern std::atomic<std::uint64_t> GESAMT;

// The built-in settings, with RV_UPDATE_URL in place of the address when it names a local server.
std::expected<Updater, std::string> updater();

// Blocking; run off the window's thread. Without a newer version: null.
std::expected<nlohmann::json, std::string> rv_update_pruefen();

// Blocking. Answers only in download-only mode (RV_UPDATE_NUR_LADEN) or with an error: after
// a successful installation the process is replaced by the new version.
std::expected<nlohmann::json, std::string> rv_update_installieren();

// {"geladen": GELADEN, "gesamt": GESAMT}, at once.
nlohmann::json rv_update_stand();

// rv_update_installieren for a given application and restart (the command uses this program's
// own folder and replaces the process).
struct Installationsziel {
    std::expected<Anwendung, std::string> anwendung;
    std::function<std::expected<void, std::string>()> neustart;
};
std::expected<nlohmann::json, std::string> installiere_ausstehendes(const Installationsziel& ziel);

}  // namespace updater
