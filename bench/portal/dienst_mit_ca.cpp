// bench-portal-dienst CA-DATEI LINK: the reading endpoint of rovena-dienst under /rv/ on
// 127.0.0.1, with the portal link opened by a client that trusts the benchmark's own CA as
// well. Only for the portal benchmark over https: the programs themselves trust the system's
// certificates alone and have no way to be told otherwise.
#include <iostream>

#include "dienst/dateigrenze.hpp"
#include "dienst/endsignale.hpp"
#include "dienst/server.hpp"
#include "lesedienst/portal.hpp"
#include "lesedienst/wahl.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Aufruf: bench-portal-dienst CA-DATEI 'rovena://oeffnen?url=…'\n";
        return 2;
    }
    const dienst::Endsignale ende;
    lesedienst::Portaleinstellungen portal;
    portal.ca_datei = argv[1];
    lesedienst::setze_portaleinstellungen(std::move(portal));
    lesedienst::setze_argumente({argv[2]});

    dienst::hebe_dateigrenze();
    dienst::Einstellungen einstellungen;
    einstellungen.praefix = "/rv";
    auto server = dienst::Server::starte(std::move(einstellungen));
    if (!server) {
        std::cerr << "bench-portal-dienst: " << server.error() << "\n";
        return 1;
    }
    std::cout << "http://127.0.0.1:" << (*server)->port() << "/" << std::endl;
    ende.warte();
    (*server)->stoppe();
    return 0;
}
