// What reaches the terminal. The web view's helper processes (page, network, sandbox, the
// session bus a launch may start) inherit our standard error, and their libraries fill it with
// chatter about sound cards, portals and buses that is no fault of the viewer. They get
// /dev/null instead; this process keeps the terminal for its own messages (GLib and GTK
// warnings, a failed start, an uncaught exception), and reports itself when the page's process
// ends unexpectedly, since that process can no longer say so.
// RV_ALLE_MELDUNGEN=1 (or the test automation's console) leaves everything on the terminal.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <string_view>

#include "shell/gtk/intern.hpp"

namespace shell::gtk {

namespace {

int TERMINAL = -1;  // our own copy of the original standard error while the helpers are quiet

void schreibe(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(TERMINAL, text.data(), text.size());
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

GLogWriterOutput schreibe_meldung(GLogLevelFlags stufe, const GLogField* felder, gsize anzahl, gpointer) {
    const char* bereich = nullptr;
    for (gsize i = 0; i < anzahl; ++i) {
        if (std::string_view(felder[i].key) == "GLIB_DOMAIN") bereich = static_cast<const char*>(felder[i].value);
    }
    if (g_log_writer_default_would_drop(stufe, bereich)) return G_LOG_WRITER_HANDLED;
    char* text = g_log_writer_format_fields(stufe, felder, anzahl, g_log_writer_supports_color(TERMINAL));
    schreibe(text);
    schreibe("\n");
    g_free(text);
    return G_LOG_WRITER_HANDLED;
}

}  // namespace

void stelle_hilfsprozesse_still(bool alles_zeigen) {
    if (TERMINAL >= 0 || alles_zeigen || std::getenv("RV_ALLE_MELDUNGEN")) return;
    const int leer = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (leer < 0) return;
    TERMINAL = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (TERMINAL < 0 || ::dup2(leer, STDERR_FILENO) < 0) {
        if (TERMINAL >= 0) ::close(TERMINAL);
        TERMINAL = -1;
        ::close(leer);
        return;
    }
    ::close(leer);
    g_log_set_writer_func(schreibe_meldung, nullptr, nullptr);
    g_set_printerr_handler([](const char* text) { schreibe(text); });
    // An uncaught exception prints its reason on standard error: give it back first.
    std::set_terminate([] {
        gib_terminal_zurueck();
        __gnu_cxx::__verbose_terminate_handler();
    });
}

void gib_terminal_zurueck() {
    if (TERMINAL < 0) return;
    ::dup2(TERMINAL, STDERR_FILENO);
}

void melde_seitenende(WebKitWebView* ansicht) {
    g_signal_connect(ansicht, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason grund, gpointer) {
                         if (grund == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
                         g_printerr("Rovena Viewer: Der Prozess der Seite ist unerwartet beendet worden (%s). "
                                    "Das Fenster bitte schließen und neu öffnen.\n",
                                    grund == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "Speichergrenze überschritten"
                                                                                      : "Absturz");
                     }),
                     nullptr);
}

}  // namespace shell::gtk
