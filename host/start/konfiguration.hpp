#pragma once
// The application as built: fixed settings of the product and its one window.
#include "shell/shell.hpp"
#include "update/eingebaut.hpp"

namespace start {

inline shell::Konfiguration grundkonfiguration() {
    shell::Konfiguration konfiguration;
    konfiguration.anwendungskennung = "de.rovena.Viewer";
    konfiguration.produkt = "Rovena Viewer";
    konfiguration.version = std::string(updater::INSTALLIERTE_VERSION);  // the project's version
    konfiguration.fenster = {.label = "main",
                             .titel = "Rovena Viewer",
                             .seite = "index.html",
                             .breite = 1400,
                             .hoehe = 900,
                             .min_breite = 700,
                             .min_hoehe = 500};
    return konfiguration;
}

}  // namespace start
