/*
 * Answers the options common to the programs and words the refusal of a bad command line; the exit
 * status is returned rather than acted on, so ending the process is left to the caller.
 */
#include "befehlszeile/befehlszeile.hpp"

namespace befehlszeile {

std::optional<int> allgemeine_schalter(const Programm& programm, const std::vector<std::string>& argumente,
                                       std::ostream& aus) {
    for (const std::string& argument : argumente) {
        if (argument == "--") break;
        if (argument == "--help" || argument == "-h" || argument == "--hilfe") {
            aus << programm.hilfe;
            aus.flush();
            return 0;
        }
        if (argument == "--version") {
            aus << programm.name << " " << programm.version << "\n";
            aus.flush();
            return 0;
        }
    }
    return std::nullopt;
}

int lehne_ab(const Programm& programm, std::string_view grund, std::ostream& fehler) {
    const std::string_view hilfe = programm.hilfe;
    // Without a line break find gives npos, and substr takes the whole text.
    const std::string_view zeile = hilfe.substr(0, hilfe.find('\n'));
    fehler << programm.name << ": " << grund << "\n"
           << zeile << "\n"
           << "„" << programm.name << " --help“ zeigt alle Optionen.\n";
    fehler.flush();
    return STATUS_FALSCHER_AUFRUF;
}

// The size test comes first, so front() is not called on an empty string.
bool ist_option(std::string_view argument) { return argument.size() > 1 && argument.front() == '-'; }

}  // namespace befehlszeile
