// rv3d-packen ORDNER ZIEL.rv3d [Schalter …]: packs a project folder into a .rv3d container.
#include <clocale>
#include <cstdio>
#include <string_view>
#include <vector>

#include "packen.hpp"
#include "schalter.hpp"

int main(int argc, char** argv) {
    // The system's error texts in the user's language; numbers stay as they are.
    std::setlocale(LC_MESSAGES, "");
    std::setlocale(LC_CTYPE, "");
    std::vector<std::string_view> argumente(argv + 1, argv + argc);
    for (std::string_view a : argumente)
        if (a == "--hilfe" || a == "--help" || a == "-h") {
            std::fputs(rv3d::AUFRUF.data(), stdout);
            return 0;
        }
    auto auftrag = rv3d::leseSchalter(argumente);
    if (!auftrag) {
        std::fprintf(stderr, "rv3d-packen: %s\n%s", auftrag.error().c_str(), rv3d::AUFRUF.data());
        return 2;
    }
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
