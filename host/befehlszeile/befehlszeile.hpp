#pragma once
// What every program of the viewer does with its command line before its own options:
// --help (the German usage text to standard output, exit 0), --version, and the refusal of an
// unknown option (the usage line on standard error, exit 2), as users of Linux tools expect.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace befehlszeile {

// Exit status of a command line that cannot be used (as getopt-based tools answer).
inline constexpr int STATUS_FALSCHER_AUFRUF = 2;

struct Programm {
    std::string_view name;     // "rovena-dienst"
    std::string_view version;  // "0.18.0"
    std::string_view hilfe;    // the usage text; its first line is the usage line "Aufruf: …"
};

// The version of this build (the project's version).
extern const std::string_view VERSION;

// Answers --help, -h and --version (before a "--") on `aus`; the exit status then, otherwise
// nothing and the program goes on with its own options.
std::optional<int> allgemeine_schalter(const Programm& programm, const std::vector<std::string>& argumente,
                                       std::ostream& aus);

// Refuses the command line: "{name}: {grund}", the usage line and where the whole help is, on
// `fehler`. The exit status to end with.
int lehne_ab(const Programm& programm, std::string_view grund, std::ostream& fehler);

// Whether `argument` looks like an option: it begins with "-" and is not "-" alone.
bool ist_option(std::string_view argument);

}  // namespace befehlszeile
