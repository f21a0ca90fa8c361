#pragma once
// The command registry: the only commands the page may call, by exact name.
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bericht/speichern.hpp"
#include "dokument/speichern.hpp"
#include "lesedienst/wahl.hpp"
#include "update/updater.hpp"

namespace start {

using Antwort = std::expected<nlohmann::json, std::string>;
using Antworte = std::function<void(Antwort)>;

// What the commands need from the window.
struct Werkzeuge {
    dokument::Umgebung umgebung;
    dokument::ZeigeSpeicherdialog speicherdialog;
    dokument::Hintergrund hintergrund;
    // The condition report: the page printed into a PDF file, or through the print dialog
    // (its callback once the dialog closed).
    bericht::DruckeAlsPdf drucke_pdf;
    std::function<void(std::function<void()>)> druckdialog;
    // Set only in the test automation mode.
    std::optional<std::filesystem::path> speicherordner;
    updater::Testbetrieb update;
    // After the page refused a project: the window shows the project it goes back to.
    std::function<void(const lesedienst::Rueckfall&)> nach_ablehnung;
};

const std::vector<std::string_view>& befehlsnamen();

// Runs a command; false when the name is not registered (compared exactly, also in case),
// and then nothing has been done. `antworte` is called exactly once for a known command,
// maybe later and from another thread.
bool fuehre_befehl_aus(std::string_view name, const nlohmann::json& argumente, const Werkzeuge& werkzeuge,
                       Antworte antworte);

// The bridge's form of a call: the page sends {"befehl": name, "argumente": {…}} as JSON text and
// gets back {"ok": result} or {"fehler": text}. Malformed messages and unknown names are
// answered with a German error, never dropped.
void bearbeite_nachricht(std::string_view nachricht, const Werkzeuge& werkzeuge,
                         std::function<void(std::string huelle)> antworte);

}  // namespace start
