/*
 * Looks for the switch among the arguments and reads the mode's settings, through the environment
 * function passed in, only when it is there.
 */
#include "start/automatisierung.hpp"

#include <algorithm>

namespace start {

std::optional<Automatisierung> lies_automatisierung(const std::vector<std::string>& argumente,
                                                    const dokument::Umgebung& umgebung) {
    if (std::find(argumente.begin(), argumente.end(), AUTOMATISIERUNGSSCHALTER) == argumente.end()) {
        return std::nullopt;
    }
    // An unset variable becomes the empty string, which shell::Automatisierung takes as that
    // report being off.
    const auto text = [&](const char* name) { return umgebung(name).value_or(std::string()); };
    Automatisierung a;
    a.fenster.zustand = text("RV_TEST_ZUSTAND");
    // A script without a file for its result would run unseen.
    if (auto skript = umgebung("RV_TEST_SKRIPT"), ergebnis = umgebung("RV_TEST_ERGEBNIS"); skript && ergebnis) {
        a.fenster.skript = *skript;
        a.fenster.ergebnis = *ergebnis;
    }
    // Only presence counts, not the value: `0` turns the console on as well.
    a.fenster.konsole = umgebung("RV_TEST_KONSOLE").has_value();
    if (auto ordner = umgebung("RV_TEST_SPEICHERN_ORDNER")) a.speicherordner = std::filesystem::path(*ordner);
    // A package install's update download goes there too.
    a.update.paketordner = a.speicherordner;
    a.update.adresse = umgebung("RV_UPDATE_URL");
    a.update.nur_laden = umgebung("RV_UPDATE_NUR_LADEN").has_value();
    return a;
}

}  // namespace start
