#include "aufruf.hpp"

namespace rvimport {

std::expected<Aufruf, std::string> leseAufruf(std::span<const std::string_view> argumente) {
    Aufruf a;
    std::vector<std::string_view> frei;
    bool nurNamen = false;
    for (std::size_t i = 0; i < argumente.size(); ++i) {
        std::string_view arg = argumente[i];
        if (nurNamen || arg.empty() || arg[0] != '-' || arg == "-") {
            frei.push_back(arg);
        } else if (arg == "--") {
            nurNamen = true;
        } else if (arg == "--help" || arg == "-h" || arg == "--hilfe") {
            a.hilfe = true;
        } else if (arg == "--version") {
            a.version = true;
        } else if (arg == "--umwandeln") {
            a.auftrag.umwandeln = true;
        } else if (arg == "--medien" || arg.starts_with("--medien=")) {
            if (arg == "--medien") {
                if (i + 1 >= argumente.size()) return std::unexpected("--medien braucht einen Ordner");
                a.auftrag.medien = std::filesystem::path(argumente[++i]);
            } else {
                a.auftrag.medien = std::filesystem::path(arg.substr(9));
            }
        } else {
            return std::unexpected("unbekannte Option: " + std::string(arg));
        }
    }
    if (a.hilfe || a.version) return a;
    if (frei.size() < 2) return std::unexpected("AUSGABE.rv3d und mindestens eine XML-Datei fehlen");
    a.auftrag.ziel = std::filesystem::path(frei[0]);
    if (a.auftrag.ziel.extension() != ".rv3d")
        return std::unexpected("die Ausgabe muss auf .rv3d enden (zuerst die Ausgabe, dann die XML-Dateien): " +
                               std::string(frei[0]));
    for (std::size_t i = 1; i < frei.size(); ++i) a.auftrag.xml.emplace_back(frei[i]);
    return a;
}

}  // namespace rvimport
