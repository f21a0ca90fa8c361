// rovena-dienst [--port N] [PROJEKT]: the headless serve mode. Serves the embedded page at "/"
// and the project under "/rv/" on 127.0.0.1 only, for a browser on this machine.
#include <clocale>
#include <cstdio>
#include <iostream>

#include "assets/richtlinie.hpp"
#include "befehlszeile/befehlszeile.hpp"
#include "dienst/aufruf.hpp"
#include "dienst/dateigrenze.hpp"
#include "dienst/endsignale.hpp"
#include "dienst/server.hpp"
#include "lesedienst/wahl.hpp"

int main(int argc, char** argv) {
    // The system's error texts (a file that cannot be opened) in the user's language; numbers
    // and everything else stay as they are.
    std::setlocale(LC_MESSAGES, "");
    std::setlocale(LC_CTYPE, "");
    const std::vector<std::string> argumente(argv + 1, argv + argc);
    const befehlszeile::Programm programm{"rovena-dienst", befehlszeile::VERSION, dienst::AUFRUF_TEXT};
    if (const auto status = befehlszeile::allgemeine_schalter(programm, argumente, std::cout)) return *status;
    const auto aufruf = dienst::lies_aufruf(argumente);
    if (!aufruf) return befehlszeile::lehne_ab(programm, aufruf.error(), std::cerr);

    const dienst::Endsignale ende;

    // Only the project goes on, so that the option's value is never taken for a project.
    std::vector<std::string> fuer_wahl;
    if (aufruf->projekt) fuer_wahl.push_back(*aufruf->projekt);
    lesedienst::setze_argumente(fuer_wahl);

    dienst::hebe_dateigrenze();
    dienst::Einstellungen einstellungen;
    einstellungen.port = aufruf->port;
    einstellungen.praefix = "/rv";
    einstellungen.seite = true;
    einstellungen.richtlinie = assets::richtlinie_dienst;
    einstellungen.nur_eigene_herkunft = true;
    auto server = dienst::Server::starte(std::move(einstellungen));
    if (!server) {
        std::cerr << "rovena-dienst: " << server.error() << "\n";
        return 1;
    }
    std::cout << "http://127.0.0.1:" << (*server)->port() << "/" << std::endl;
    std::cerr << "Bereit. Im Browser mit #app öffnen; beenden mit Strg+C.\n";

    ende.warte();
    (*server)->stoppe();
    return 0;
}
