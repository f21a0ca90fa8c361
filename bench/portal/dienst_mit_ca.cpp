// bench-portal-dienst CA-DATEI LINK: the reading endpoint of rovena-dienst under /rv/ on
// 127.0.0.1, with the portal link opened by a client that trusts the benchmark's own CA as
// well. Only for the portal benchmark over https: the programs themselves trust the system's
// certificates alone and have no way to be told otherwise.
#include <csignal>
#include <iostream>
#include <pthread.h>

#include "dienst/server.hpp"
#include "lesedienst/portal.hpp"
#include "lesedienst/wahl.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Aufruf: bench-portal-dienst CA-DATEI 'rovena://oeffnen?url=…'\n";
        return 2;
    }
    sigset_t signale;
    sigemptyset(&signale);
    sigaddset(&signale, SIGINT);
    sigaddset(&signale, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signale, nullptr);

    lesedienst::Portaleinstellungen portal;
    portal.ca_datei = argv[1];
    lesedienst::setze_portaleinstellungen(std::move(portal));
    lesedienst::setze_argumente({argv[2]});

    dienst::Einstellungen einstellungen;
    einstellungen.praefix = "/rv";
    auto server = dienst::Server::starte(std::move(einstellungen));
    if (!server) {
        std::cerr << "bench-portal-dienst: " << server.error() << "\n";
        return 1;
    }
    std::cout << "http://127.0.0.1:" << (*server)->port() << "/" << std::endl;
    int signal = 0;
    sigwait(&signale, &signal);
    (*server)->stoppe();
    return 0;
}
