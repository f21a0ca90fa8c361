#pragma once
// Shared inside the GTK shell only.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>

#include "shell/gtk/shell.hpp"

namespace shell::gtk {

// The page's own origin: the embedded assets under a custom scheme, which WebKit treats as a
// secure context.
inline constexpr const char* SEITENSCHEMA = "rvapp";
inline constexpr const char* SEITENURSPRUNG = "rvapp://localhost/";

void registriere_schemata(WebKitWebContext* kontext, const Registrierung& registrierung);

// The document-start script that gives the page APP_BRUECKE, and the handler of its calls.
WebKitUserContentManager* baue_bruecke(const Konfiguration& konfiguration, const Registrierung& registrierung,
                                       WebKitWebView** ansicht_fuer_absender);

// Test-only reports about the page, switched on by RV_TEST_… variables.
void starte_testberichte(WebKitWebView* ansicht, GtkWindow* fenster);

GtkWindow* hauptfenster();

}  // namespace shell::gtk
