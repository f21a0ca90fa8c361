// rv3d-packen ORDNER ZIEL.rv3d [Schalter …]: packs a project folder into a .rv3d container.
#include <clocale>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "befehlszeile/befehlszeile.hpp"
#include "packen.hpp"
#include "schalter.hpp"

// Returns 0 after packing and 1 when packing fails; for general switches and refused arguments
// befehlszeile supplies the status. Hints and errors go to stderr, apart from the summary on
// stdout.
int main(int argc, char** argv) {
    // The system's error texts in the user's language; numbers stay as they are.
    std::setlocale(LC_MESSAGES, "");
    std::setlocale(LC_CTYPE, "");
    const std::vector<std::string> texte(argv + 1, argv + argc);
    const befehlszeile::Programm programm{"rv3d-packen", befehlszeile::VERSION, rv3d::AUFRUF};
    // Runs before leseSchalter; a returned status ends the program without packing.
    if (const auto status = befehlszeile::allgemeine_schalter(programm, texte, std::cout)) return *status;
    // The views point into `texte`, which must stay alive and unchanged as long as they are used.
    const std::vector<std::string_view> argumente(texte.begin(), texte.end());
    auto auftrag = rv3d::leseSchalter(argumente);
    if (!auftrag) return befehlszeile::lehne_ab(programm, auftrag.error(), std::cerr);
    auto bericht = rv3d::packe(*auftrag);
    if (!bericht) {
        std::fprintf(stderr, "rv3d-packen: %s\n", bericht.error().c_str());
        return 1;
    }
    for (const std::string& h : bericht->hinweise) std::fprintf(stderr, "rv3d-packen: Hinweis: %s\n", h.c_str());
    std::printf("%s: %zu Einträge, %llu Bytes%s\n", auftrag->ziel.c_str(), bericht->eintraege,
                static_cast<unsigned long long>(bericht->bytes), bericht->zip64 ? ", ZIP64" : "");
    return 0;
}
