// rv3d-import [--umwandeln] [--medien ORDNER] AUSGABE.rv3d EXPORT.xml [WEITERE.xml …]
#include <clocale>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "aufruf.hpp"
#include "befehlszeile/befehlszeile.hpp"
#include "importieren.hpp"

// General switches end the run with their own status before the arguments are parsed; a failed
// import returns 1.
int main(int argc, char** argv) {
    // Only messages and character types follow the user's locale; LC_NUMERIC stays "C", so the C
    // library keeps the decimal point.
    std::setlocale(LC_MESSAGES, "");
    std::setlocale(LC_CTYPE, "");
    const befehlszeile::Programm programm{"rv3d-import", befehlszeile::VERSION, rvimport::HILFE};
    std::vector<std::string> texte(argv + 1, argv + argc);
    if (auto status = befehlszeile::allgemeine_schalter(programm, texte, std::cout)) return *status;
    std::vector<std::string_view> argumente(texte.begin(), texte.end());
    auto aufruf = rvimport::leseAufruf(argumente);
    if (!aufruf) return befehlszeile::lehne_ab(programm, aufruf.error(), std::cerr);
    auto r = rvimport::importiere(*aufruf);
    // Empties the output buffer first, so that earlier output comes before the error message.
    std::fflush(stdout);
    if (!r) {
        std::fprintf(stderr, "rv3d-import: %s\n", r.error().c_str());
        return 1;
    }
    return 0;
}
