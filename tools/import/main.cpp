// rv3d-import [--umwandeln] [--medien ORDNER] AUSGABE.rv3d EXPORT.xml [WEITERE.xml …]
#include <clocale>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "aufruf.hpp"
#include "importieren.hpp"

int main(int argc, char** argv) {
    std::setlocale(LC_MESSAGES, "");
    std::setlocale(LC_CTYPE, "");
    std::vector<std::string_view> argumente(argv + 1, argv + argc);
    auto aufruf = rvimport::leseAufruf(argumente);
    if (!aufruf) {
        std::fprintf(stderr, "rv3d-import: %s\n%s", aufruf.error().c_str(), rvimport::AUFRUF_ZEILE.data());
        return 2;
    }
    if (aufruf->hilfe) {
        std::fputs(rvimport::HILFE.data(), stdout);
        return 0;
    }
    if (aufruf->version) {
        std::printf("rv3d-import %s\n", rvimport::VERSION.data());
        return 0;
    }
    auto r = rvimport::importiere(aufruf->auftrag);
    std::fflush(stdout);
    if (!r) {
        std::fprintf(stderr, "rv3d-import: %s\n", r.error().c_str());
        return 1;
    }
    return 0;
}
