// The application: one window with the web view, and the hand-overs of later launches.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "shell/gtk/intern.hpp"
#include "uebergabe/argumente.hpp"

namespace shell::gtk {

namespace {

// The window "main", reached from any thread; every operation runs on the main thread and
// finds the window through a weak reference, so it does nothing once the window is closed.
class GtkFenster final : public Fenster {
public:
    GtkFenster() {
        g_weak_ref_init(&fenster_, nullptr);
        g_weak_ref_init(&ansicht_, nullptr);
    }

    void setze(GtkWindow* fenster, WebKitWebView* ansicht) {
        g_weak_ref_set(&fenster_, fenster);
        g_weak_ref_set(&ansicht_, ansicht);
    }

    GtkWindow* fenster_jetzt() {
        auto* fenster = static_cast<GtkWindow*>(g_weak_ref_get(&fenster_));
        if (fenster) g_object_unref(fenster);  // the window holds itself while it is open
        return fenster;
    }

    void setze_titel(std::string titel) override {
        im_hauptthread([this, titel = std::move(titel)] {
            if (auto* fenster = static_cast<GtkWindow*>(g_weak_ref_get(&fenster_))) {
                gtk_window_set_title(fenster, titel.c_str());
                g_object_unref(fenster);
            }
        });
    }

    void fokussiere() override {
        im_hauptthread([this] {
            if (auto* fenster = static_cast<GtkWindow*>(g_weak_ref_get(&fenster_))) {
                gtk_window_present(fenster);
                g_object_unref(fenster);
            }
        });
    }

    void werte_aus(std::string skript) override {
        im_hauptthread([this, skript = std::move(skript)] {
            if (auto* ansicht = static_cast<WebKitWebView*>(g_weak_ref_get(&ansicht_))) {
                webkit_web_view_evaluate_javascript(ansicht, skript.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                    nullptr);
                g_object_unref(ansicht);
            }
        });
    }

    void im_fensterthread(std::function<void()> arbeit) override { im_hauptthread(std::move(arbeit)); }

private:
    GWeakRef fenster_;
    GWeakRef ansicht_;
};

struct Laufzeit {
    Konfiguration konfiguration;
    Registrierung registrierung;
    GtkFenster fenster;
    bool fenster_erzeugt = false;
    WebKitWebView* ansicht = nullptr;  // for the bridge's sender check; cleared when destroyed
};

Laufzeit* LAUFZEIT = nullptr;

bool ist_erlaubtes_ziel(const char* uri) {
    return g_str_has_prefix(uri, SEITENURSPRUNG) || g_str_has_prefix(uri, "about:") ||
           g_str_has_prefix(uri, "blob:") || g_str_has_prefix(uri, "data:");
}

// The window shows our page and nothing else: links elsewhere and new windows are refused, so
// no foreign page ever sits where the bridge is.
gboolean bei_entscheidung(WebKitWebView*, WebKitPolicyDecision* entscheidung, WebKitPolicyDecisionType art, gpointer) {
    if (art == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(entscheidung);
        return TRUE;
    }
    if (art == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        auto* aktion =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(entscheidung));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(aktion));
        if (uri == nullptr || !ist_erlaubtes_ziel(uri)) {
            webkit_policy_decision_ignore(entscheidung);
            return TRUE;
        }
    }
    return FALSE;
}

// The usual way to end a desktop program: Ctrl+Q (and Ctrl+W for the one window).
void richte_beenden_ein(GtkApplication* anwendung) {
    GSimpleAction* beenden = g_simple_action_new("quit", nullptr);
    g_signal_connect(beenden, "activate",
                     G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer app) { g_application_quit(G_APPLICATION(app)); }),
                     anwendung);
    g_action_map_add_action(G_ACTION_MAP(anwendung), G_ACTION(beenden));
    g_object_unref(beenden);
    const char* tasten[] = {"<Control>q", "<Control>w", nullptr};
    gtk_application_set_accels_for_action(anwendung, "app.quit", tasten);
}

// WebKit lets a web process keep what it has freed (collected script objects, caches, memory
// its allocator holds on to) until the process nears its memory limit, by default the
// machine's memory up to 3 GB; over a day of playing, seeking, checking and switching projects
// the page's process kept growing. With a lower limit WebKit gives memory back early: from
// 400 MB of what it counts as the process's own memory it releases caches, from 800 MB also
// what is only kept for speed, looking every 10 s; the process is never ended for it.
constexpr unsigned WEB_SPEICHER_MB = 1000;
constexpr double WEB_SPEICHER_SPARSAM = 0.4;
constexpr double WEB_SPEICHER_STRENG = 0.8;
constexpr double WEB_SPEICHER_TAKT_S = 10;

WebKitWebContext* neuer_webkontext() {
    WebKitMemoryPressureSettings* druck = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(druck, WEB_SPEICHER_MB);
    // The strict share first: the conservative one must stay below it.
    webkit_memory_pressure_settings_set_strict_threshold(druck, WEB_SPEICHER_STRENG);
    webkit_memory_pressure_settings_set_conservative_threshold(druck, WEB_SPEICHER_SPARSAM);
    webkit_memory_pressure_settings_set_poll_interval(druck, WEB_SPEICHER_TAKT_S);
    auto* kontext =
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", druck, nullptr));
    webkit_memory_pressure_settings_free(druck);
    return kontext;
}

void erzeuge_fenster(GtkApplication* anwendung) {
    auto& laufzeit = *LAUFZEIT;
    richte_beenden_ein(anwendung);
    const auto& beschreibung = laufzeit.konfiguration.fenster;

    WebKitWebContext* kontext = neuer_webkontext();
    registriere_schemata(kontext, laufzeit.registrierung);
    WebKitUserContentManager* inhalte =
        baue_bruecke(laufzeit.konfiguration, laufzeit.registrierung, &laufzeit.ansicht);

    auto* ansicht = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", kontext, "user-content-manager",
                                                 inhalte, nullptr));
    g_object_unref(kontext);
    g_object_unref(inhalte);
    laufzeit.ansicht = ansicht;
    g_signal_connect(ansicht, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { LAUFZEIT->ansicht = nullptr; }),
                     nullptr);
    g_signal_connect(ansicht, "decide-policy", G_CALLBACK(bei_entscheidung), nullptr);
    richte_seitendialoge_ein(ansicht, laufzeit.konfiguration.produkt);
    melde_seitenende(ansicht);

    GtkWidget* fenster = gtk_application_window_new(anwendung);
    gtk_window_set_title(GTK_WINDOW(fenster), beschreibung.titel.c_str());
    gtk_window_set_default_size(GTK_WINDOW(fenster), beschreibung.breite, beschreibung.hoehe);
    // The web view's size request is the window's minimum inner size.
    gtk_widget_set_size_request(GTK_WIDGET(ansicht), beschreibung.min_breite, beschreibung.min_hoehe);
    if (laufzeit.konfiguration.automatisierung) {
        GtkWidget* ueberlagerung = gtk_overlay_new();
        gtk_overlay_set_child(GTK_OVERLAY(ueberlagerung), GTK_WIDGET(ansicht));
        gtk_overlay_add_overlay(GTK_OVERLAY(ueberlagerung),
                                richte_automatisierung_ein(ansicht, *laufzeit.konfiguration.automatisierung));
        gtk_window_set_child(GTK_WINDOW(fenster), ueberlagerung);
    } else {
        gtk_window_set_child(GTK_WINDOW(fenster), GTK_WIDGET(ansicht));
    }
    laufzeit.fenster.setze(GTK_WINDOW(fenster), ansicht);

    const std::string seite = std::string(SEITENURSPRUNG) + beschreibung.seite;
    webkit_web_view_load_uri(ansicht, seite.c_str());
    gtk_window_present(GTK_WINDOW(fenster));
    laufzeit.fenster_erzeugt = true;
}

std::vector<std::string> argumente_von(GApplicationCommandLine* zeile) {
    int anzahl = 0;
    gchar** argv = g_application_command_line_get_arguments(zeile, &anzahl);
    std::vector<std::string> argumente;
    for (int i = 1; i < anzahl; ++i) argumente.emplace_back(argv[i]);
    g_strfreev(argv);
    return argumente;
}

// The first launch creates the window and runs the setup step; its own arguments are read by
// the reading service. Every later launch on the same session arrives here as well and hands
// its files and links over to the window, like the desktop's "open" would; if the window was
// closed just before, it opens again instead of swallowing the hand-over.
int bei_befehlszeile(GApplication* anwendung, GApplicationCommandLine* zeile, gpointer) {
    auto& laufzeit = *LAUFZEIT;
    if (!laufzeit.fenster_erzeugt) {
        erzeuge_fenster(GTK_APPLICATION(anwendung));
        laufzeit.registrierung.einrichtung(laufzeit.fenster);
        return 0;
    }
    if (!laufzeit.fenster.fenster_jetzt()) erzeuge_fenster(GTK_APPLICATION(anwendung));
    const char* ordner = g_application_command_line_get_cwd(zeile);
    const auto urls = uebergabe::als_urls(argumente_von(zeile), ordner ? ordner : "/");
    Fenster* fenster = laufzeit.fenster.fenster_jetzt() ? &laufzeit.fenster : nullptr;
    if (urls.empty()) {
        if (fenster) fenster->fokussiere();
        return 0;
    }
    laufzeit.registrierung.uebergabe(urls, fenster);
    return 0;
}

}  // namespace

GtkWindow* hauptfenster() { return LAUFZEIT ? LAUFZEIT->fenster.fenster_jetzt() : nullptr; }

WebKitWebView* hauptansicht() { return LAUFZEIT ? LAUFZEIT->ansicht : nullptr; }

}  // namespace shell::gtk

namespace shell {

namespace {

bool hat_render_knoten() {
    std::error_code fehler;
    for (const auto& eintrag : std::filesystem::directory_iterator("/dev/dri", fehler)) {
        if (eintrag.path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

}  // namespace

std::expected<void, std::string> pruefe_bildschirm() {
    // Without a GPU render node (virtual machines, remote or virtual X servers) WebKit's
    // DMA-BUF renderer shows the first frame and then never updates the window. The shared
    // memory path works everywhere; a user's own choice is left alone.
    if (!hat_render_knoten()) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
    if (!gtk_init_check()) {
        return std::unexpected(std::string("Kein Bildschirm erreichbar (DISPLAY oder WAYLAND_DISPLAY ist nicht gesetzt "
                                           "oder der Anzeigeserver antwortet nicht)."));
    }
    return {};
}

int starte(const Konfiguration& konfiguration, Registrierung registrierung, int argc, char** argv) {
    static gtk::Laufzeit laufzeit;
    laufzeit.konfiguration = konfiguration;
    laufzeit.registrierung = std::move(registrierung);
    gtk::LAUFZEIT = &laufzeit;

    gtk::stelle_hilfsprozesse_still(konfiguration.automatisierung && konfiguration.automatisierung->konsole);
    g_set_application_name(konfiguration.produkt.c_str());
    // Hand-overs arrive as command lines, never through GApplication's "open": its GFiles
    // drop the host of a file URL, and a file on another machine must not pass for a local one.
    GtkApplication* anwendung =
        gtk_application_new(konfiguration.anwendungskennung.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
    g_signal_connect(anwendung, "command-line", G_CALLBACK(gtk::bei_befehlszeile), nullptr);
    const int status = g_application_run(G_APPLICATION(anwendung), argc, argv);
    g_object_unref(anwendung);
    return status;
}

}  // namespace shell
