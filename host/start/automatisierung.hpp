#pragma once
// The window's test automation as one named mode. Window tests drive the real window: they run
// a script in the page, read its state, save without the dialog and point the update check at a
// local server. All of that exists only in this mode, which only the switch
// `--automatisierung` on the first launch's own command line enters; the desktop's launcher,
// a double click and a hand-over from a later launch never pass it. The window shows that it
// is in the mode. The mode's settings are read here, once, at start.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dokument/speicherplan.hpp"
#include "shell/shell.hpp"
#include "update/updater.hpp"

namespace start {

inline constexpr std::string_view AUTOMATISIERUNGSSCHALTER = "--automatisierung";

struct Automatisierung {
    shell::Automatisierung fenster;                      // reports about the page (RV_TEST_ZUSTAND, …)
    std::optional<std::filesystem::path> speicherordner;  // RV_TEST_SPEICHERN_ORDNER: save here, no dialog
    updater::Testbetrieb update;                          // RV_UPDATE_URL, RV_UPDATE_NUR_LADEN
};

// The mode when `argumente` (without the program's name) hold the switch; then its settings
// from `umgebung`. Without the switch nothing, whatever the environment holds.
std::optional<Automatisierung> lies_automatisierung(const std::vector<std::string>& argumente,
                                                    const dokument::Umgebung& umgebung);

}  // namespace start
