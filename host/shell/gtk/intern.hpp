#pragma once
// Shared inside the GTK shell only.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>

#include "shell/shell.hpp"

namespace shell::gtk {

// The page's own origin: the embedded assets under a custom scheme, which WebKit treats as a
// secure context.
inline constexpr const char* SEITENSCHEMA = "rvapp";
inline constexpr const char* SEITENURSPRUNG = "rvapp://localhost/";

void registriere_schemata(WebKitWebContext* kontext, const Registrierung& registrierung);

// The document-start script that gives the page APP_BRUECKE, and the handler of its calls.
WebKitUserContentManager* baue_bruecke(const Konfiguration& konfiguration, const Registrierung& registrierung,
                                       WebKitWebView** ansicht_fuer_absender);

// The test automation mode: starts the reports it asks for and returns the sign to lay over
// the page.
inline constexpr const char* AUTOMATISIERUNGSSCHILD = "Automatisierter Testbetrieb";
GtkWidget* richte_automatisierung_ein(WebKitWebView* ansicht, const Automatisierung& automatisierung);

GtkWindow* hauptfenster();
WebKitWebView* hauptansicht();

// Standard error of the web view's helper processes goes to /dev/null, ours stays on the
// terminal; `gib_terminal_zurueck` undoes it for a final message. `melde_seitenende` reports
// an unexpected end of the page's process there.
void stelle_hilfsprozesse_still(bool alles_zeigen);
void gib_terminal_zurueck();
void melde_seitenende(WebKitWebView* ansicht);

// The page's alert, confirm and prompt as the application's own dialogs over the window.
void richte_seitendialoge_ein(WebKitWebView* ansicht, const std::string& produkt);

}  // namespace shell::gtk
