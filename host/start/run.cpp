#include "start/run.hpp"

#include <cstdio>
#include <expected>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "assets/assets.hpp"
#include "assets/richtlinie.hpp"
#include "befehlszeile/befehlszeile.hpp"
#include "dienst/dateigrenze.hpp"
#include "dienst/seite.hpp"
#include "dienst/server.hpp"
#include "dienst/zufallspraefix.hpp"
#include "dokument/speicherplan.hpp"
#include "lesedienst/bediene.hpp"
#include "lesedienst/wahl.hpp"
#include "shell/shell.hpp"
#include "start/aufruf.hpp"
#include "start/automatisierung.hpp"
#include "start/befehle.hpp"
#include "start/konfiguration.hpp"
#include "start/uebergabe_ereignis.hpp"
#include "uebergabe/argumente.hpp"
#include "update/eingebaut.hpp"

namespace {

shell::Speicherdialog als_shelldialog(const dokument::Dialogvorgabe& vorgabe) {
    shell::Speicherdialog dialog;
    dialog.titel = vorgabe.titel;
    dialog.name = vorgabe.name;
    if (vorgabe.nur_pdf) {
        dialog.filtername = "PDF-Dokument";
        dialog.filterendungen = {"pdf"};
    }
    dialog.startordner = vorgabe.startordner;
    return dialog;
}

start::Werkzeuge werkzeuge(const std::optional<start::Automatisierung>& automatisierung) {
    start::Werkzeuge w;
    w.umgebung = dokument::prozessumgebung;
    w.nach_ablehnung = start::benenne_nach_ablehnung;
    if (automatisierung) {
        w.speicherordner = automatisierung->speicherordner;
        w.update = automatisierung->update;
    }
    w.speicherdialog = [](const dokument::Dialogvorgabe& vorgabe,
                          std::function<void(std::optional<std::filesystem::path>)> fertig) {
        shell::zeige_speicherdialog(als_shelldialog(vorgabe), std::move(fertig));
    };
    w.drucke_pdf = [](const std::filesystem::path& datei, std::function<void(std::expected<void, std::string>)> fertig) {
        shell::drucke_als_pdf(datei, std::move(fertig));
    };
    w.druckdialog = [](std::function<void()> fertig) { shell::zeige_druckdialog(std::move(fertig)); };
    // Blocking work (copies, downloads) runs on a thread of its own; the answer finds its way
    // back to the main thread through the bridge.
    w.hintergrund = [](std::function<void()> arbeit) { std::thread(std::move(arbeit)).detach(); };
    return w;
}

struct Aufbau {
    shell::Konfiguration konfiguration;
    std::unique_ptr<dienst::Server> server;
    std::string richtlinie;
};

// Everything that can fail before the window appears.
std::expected<Aufbau, std::string> baue_anwendung(const std::optional<start::Automatisierung>& automatisierung) {
    Aufbau aufbau;
    aufbau.konfiguration = start::grundkonfiguration();
    if (automatisierung) aufbau.konfiguration.automatisierung = automatisierung->fenster;
    if (auto bildschirm = shell::pruefe_bildschirm(); !bildschirm) return std::unexpected(bildschirm.error());
    if (assets::finde("/" + aufbau.konfiguration.fenster.seite) == nullptr) {
        return std::unexpected("Die Seite " + aufbau.konfiguration.fenster.seite + " fehlt im Programm.");
    }
    // Media plays in the web view only over http: the project's entries are also served on
    // the loopback interface, below a secret path that only the page learns.
    const std::string praefix = dienst::zufallspraefix();
    dienst::hebe_dateigrenze();
    dienst::Einstellungen einstellungen;
    einstellungen.praefix = praefix;
    auto server = dienst::Server::starte(std::move(einstellungen));
    if (!server) return std::unexpected(server.error());
    aufbau.server = std::move(*server);
    aufbau.konfiguration.port = aufbau.server->port();
    aufbau.konfiguration.praefix = praefix;
    aufbau.richtlinie = assets::richtlinie_fenster(aufbau.konfiguration.port, "");
    return aufbau;
}

}  // namespace

int run(int argc, char** argv) {
    // --help and --version answer without a window, also while one is open; an unknown option
    // ends here instead of reaching the running window.
    const befehlszeile::Programm programm{"rovena-viewer", updater::INSTALLIERTE_VERSION, start::HILFE};
    const std::vector<std::string> aufruf(argv + 1, argv + argc);
    if (const auto status = befehlszeile::allgemeine_schalter(programm, aufruf, std::cout)) return *status;
    const auto gelesen = start::lies_aufruf(aufruf);
    if (!gelesen) return befehlszeile::lehne_ab(programm, gelesen.error(), std::cerr);
    const std::vector<std::string>& argumente = *gelesen;
    // The application gets the arguments as read, so that a later launch hands over exactly these.
    std::vector<char*> anwendungsargumente{argv[0]};
    for (const auto& argument : argumente) anwendungsargumente.push_back(const_cast<char*>(argument.c_str()));
    anwendungsargumente.push_back(nullptr);

    lesedienst::setze_argumente(uebergabe::argumente_fuer_wahl(argumente));
    // Read once, here; a later launch's switch reaches the window only as a skipped option.
    const auto automatisierung = start::lies_automatisierung(argumente, dokument::prozessumgebung);

    // The update component needs nothing at start: each check configures its own updater from
    // the built-in settings. Its commands are registered below like the others.
    auto befehle = std::make_shared<const start::Werkzeuge>(werkzeuge(automatisierung));

    shell::Registrierung registrierung;
    registrierung.befehle = [befehle](std::string_view nachricht, std::function<void(std::string)> antworte) {
        start::bearbeite_nachricht(nachricht, *befehle, std::move(antworte));
    };
    // The rv scheme's reader pulls a body without back-pressure: its answers stay capped.
    registrierung.schema_rv = [](const http::Anfrage& anfrage) {
        return lesedienst::bediene(anfrage, lesedienst::Lieferung::Ganz);
    };
    registrierung.kein_speicher = lesedienst::fehlerantwort(503, lesedienst::TEXT_KEIN_SPEICHER);
    registrierung.einrichtung = [](shell::Fenster& fenster) {
        start::benenne_nach_fehlschlag(fenster);
        start::starte_titelthread(fenster);
    };
    registrierung.uebergabe = start::bei_uebergabe;

    auto aufbau = baue_anwendung(automatisierung);
    if (!aufbau) {
        std::cerr << "Rovena Viewer konnte nicht gestartet werden: " << aufbau.error() << std::endl;
        return 1;
    }
    // The same page as the serve mode's, with the window's content security policy.
    registrierung.seite = [richtlinie = aufbau->richtlinie](std::string_view pfad) {
        return dienst::liefere_seite("GET", pfad, richtlinie);
    };
    const int status = shell::starte(aufbau->konfiguration, std::move(registrierung),
                                     static_cast<int>(anwendungsargumente.size() - 1), anwendungsargumente.data());
    aufbau->server->stoppe();
    return status;
}
