/*
 * Checks the command line in one pass and stops at the first unknown option, so the caller gets
 * either the whole list or one reason.
 */
#include "start/aufruf.hpp"

#include "befehlszeile/befehlszeile.hpp"
#include "start/automatisierung.hpp"

namespace start {

std::expected<std::vector<std::string>, std::string> lies_aufruf(const std::vector<std::string>& argumente) {
    std::vector<std::string> ergebnis;
    bool nur_namen = false;
    for (const std::string& argument : argumente) {
        if (nur_namen) {
            // Even `--automatisierung` becomes `./--automatisierung` here, which
            // lies_automatisierung no longer matches as the switch.
            ergebnis.push_back(argument.starts_with('-') ? "./" + argument : argument);
        } else if (argument == "--") {
            nur_namen = true;
        } else if (argument == AUTOMATISIERUNGSSCHALTER || !befehlszeile::ist_option(argument)) {
            ergebnis.push_back(argument);
        } else {
            return std::unexpected("Unbekannte Option: " + argument);
        }
    }
    return ergebnis;
}

}  // namespace start
