/*
 * Sorts the arguments into options and bare names in one pass, then reads the names by position:
 * the first is the target, the rest are the XML files.
 */
#include "aufruf.hpp"

namespace rvimport {

std::expected<Auftrag, std::string> leseAufruf(std::span<const std::string_view> argumente) {
    Auftrag a;
    std::vector<std::string_view> frei;
    bool nurNamen = false;
    for (std::size_t i = 0; i < argumente.size(); ++i) {
        std::string_view arg = argumente[i];
        // An empty argument and a lone "-" count as names, and after "--" so does everything else,
        // so a file called "-a.xml" can still be given.
        if (nurNamen || arg.empty() || arg[0] != '-' || arg == "-") {
            frei.push_back(arg);
        } else if (arg == "--") {
            nurNamen = true;
        } else if (arg == "--umwandeln") {
            a.umwandeln = true;
        } else if (arg == "--medien" || arg.starts_with("--medien=")) {
            if (arg == "--medien") {
                if (i + 1 >= argumente.size()) return std::unexpected("--medien braucht einen Ordner");
                a.medien = std::filesystem::path(argumente[++i]);
            } else {
                a.medien = std::filesystem::path(arg.substr(9));
            }
        } else {
            return std::unexpected("unbekannte Option: " + std::string(arg));
        }
    }
    if (frei.size() < 2) return std::unexpected("AUSGABE.rv3d und mindestens eine XML-Datei fehlen");
    a.ziel = std::filesystem::path(frei[0]);
    // With "a.xml b.rv3d" the first name is a.xml and is refused here, before an export could be
    // taken for the output.
    if (a.ziel.extension() != ".rv3d")
        return std::unexpected("die Ausgabe muss auf .rv3d enden (zuerst die Ausgabe, dann die XML-Dateien): " +
                               std::string(frei[0]));
    for (std::size_t i = 1; i < frei.size(); ++i) a.xml.emplace_back(frei[i]);
    return a;
}

}  // namespace rvimport
