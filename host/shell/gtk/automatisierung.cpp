// The window in the test automation mode: a sign on the window that says so, and the reports
// the test asked for: every 250 ms the page's state as JSON (window.__rv.state() and what the
// page holds of the open project), written atomically; once the page has loaded, a script run
// as the body of an async function, its JSON result (or {"fehler": …}) written to a file; the
// page's console on the terminal.
#include <fstream>
#include <sstream>
#include <string>

#include "shell/gtk/intern.hpp"

namespace shell::gtk {

namespace {

// Evaluates to one JSON string, the type `bei_zustand` accepts. The `typeof` tests let it run
// before the page's scripts have defined their globals: `RV` missing gives `kennung` null and
// `eintraege` 0. A throwing `state()` is reported inside `zustand`, so the other fields still
// arrive. `JSON.stringify` drops keys whose value is undefined, so `gefunden` is absent until the
// page sets it.
constexpr const char* ZUSTAND_JS = R"JS((() => {
  const rv = (typeof RV !== 'undefined' && RV) ? RV : null;
  let zustand = null;
  try {
    zustand = (window.__rv && typeof window.__rv.state === 'function') ? window.__rv.state() : null;
  } catch (e) {
    zustand = { fehler: String(e) };
  }
  return JSON.stringify({
    zustand,
    kennung: rv && rv.kennung !== undefined ? rv.kennung : null,
    name: rv && rv.file ? rv.file.name : null,
    eintraege: rv && rv.entries ? Object.keys(rv.entries).length : 0,
    basis: window.__rv ? window.__rv.basis : null,
    bruecke: typeof window.APP_BRUECKE === 'object',
    titel: document.title,
    update: {
      gefunden: window.__rvUpdateGefunden,
      fehler: window.__rvUpdateFehler,
      ergebnis: window.__rvUpdateErgebnis,
      knoepfe: [...document.querySelectorAll('#updateHinweis button')].map((b) => ({ text: b.textContent, aus: b.disabled })),
      fehlerzeile: (() => { const z = document.querySelector('#updateHinweis .fehler'); return z && !z.hidden ? z.textContent : null; })(),
    },
  });
})())JS";

// The text goes to a neighbour file first, "x.json.teil" for "x.json", and replaces the target by
// a rename within the same directory, so a polling reader finds the old report or the new one.
void schreibe_atomar(const std::string& pfad, const std::string& inhalt) {
    const std::string teil = pfad + ".teil";
    {
        // The inner scope closes the stream before the rename; otherwise buffered text could still
        // be missing under the final name.
        std::ofstream datei(teil, std::ios::binary | std::ios::trunc);
        datei << inhalt << '\n';
    }
    std::rename(teil.c_str(), pfad.c_str());
}

// The result is always text to write: a null pointer, undefined, and a value without a JSON form,
// such as a function, all become "null".
std::string als_json(JSCValue* wert) {
    if (wert == nullptr || jsc_value_is_undefined(wert)) return "null";
    char* json = jsc_value_to_json(wert, 0);
    std::string text = json ? json : "null";
    g_free(json);
    return text;
}

// Quotes and backslashes are escaped and control bytes dropped, so a line break in the message
// joins its neighbours: a"b, newline, c becomes {"fehler":"a\"bc"}.
std::string fehler_json(const char* text) {
    std::string json = "{\"fehler\":\"";
    for (const char* c = text; *c; ++c) {
        if (*c == '"' || *c == '\\') json += '\\';
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
        // umlauts would be dropped.
        if (static_cast<unsigned char>(*c) >= 0x20) json += *c;
    }
    return json + "\"}";
}

// One object serves the timer and every answer, so the callbacks do not free it.
struct Bericht {
    WebKitWebView* ansicht;
    std::string zustand_datei;
};

void bei_zustand(GObject* quelle, GAsyncResult* ergebnis, gpointer daten) {
    auto* bericht = static_cast<Bericht*>(daten);
    GError* fehler = nullptr;
    JSCValue* wert = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(quelle), ergebnis, &fehler);
    // A failed evaluation yields no value: the previous report stays in place and the next tick
    // asks again.
    if (wert && jsc_value_is_string(wert)) {
        char* text = jsc_value_to_string(wert);
        schreibe_atomar(bericht->zustand_datei, text);
        g_free(text);
    }
    if (wert) g_object_unref(wert);
    if (fehler) g_error_free(fehler);
}

// Only starts the query; the answer reaches `bei_zustand` later through the main loop. A tick does
// not wait for the answer before it.
gboolean frage_zustand(gpointer daten) {
    auto* bericht = static_cast<Bericht*>(daten);
    webkit_web_view_evaluate_javascript(bericht->ansicht, ZUSTAND_JS, -1, nullptr, nullptr, nullptr, bei_zustand, bericht);
    return G_SOURCE_CONTINUE;
}

struct Skript {
    std::string text;
    std::string ergebnis_datei;
    bool gestartet = false;
};

void bei_skriptende(GObject* quelle, GAsyncResult* ergebnis, gpointer daten) {
    auto* skript = static_cast<Skript*>(daten);
    GError* fehler = nullptr;
    JSCValue* wert = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(quelle), ergebnis, &fehler);
    // A script that throws or whose promise is rejected arrives here as `fehler`; otherwise `wert`
    // is what it returned.
    schreibe_atomar(skript->ergebnis_datei, fehler ? fehler_json(fehler->message) : als_json(wert));
    if (wert) g_object_unref(wert);
    if (fehler) g_error_free(fehler);
}

void bei_laden(WebKitWebView* ansicht, WebKitLoadEvent ereignis, gpointer daten) {
    auto* skript = static_cast<Skript*>(daten);
    // The signal comes for every stage of every load. Only the first finished one starts the
    // script, so a reload does not run it twice.
    if (ereignis != WEBKIT_LOAD_FINISHED || skript->gestartet) return;
    skript->gestartet = true;
    webkit_web_view_call_async_javascript_function(ansicht, skript->text.c_str(), -1, nullptr, nullptr, nullptr,
                                                   nullptr, bei_skriptende, skript);
}

// A sign in the window's lower left corner, over the page: it takes no room from the page and
// lets every click through, so the window the test sees is the user's window.
GtkWidget* baue_schild() {
    GtkCssProvider* stil = gtk_css_provider_new();
    gtk_css_provider_load_from_data(stil, ".rv-automatisierung { background: #ffd400; color: #000; "
                                            "font-weight: bold; padding: 3px 10px; border-radius: 4px; "
                                            "margin: 8px; }",
                                    -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(stil),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(stil);
    GtkWidget* schild = gtk_label_new(AUTOMATISIERUNGSSCHILD);
    gtk_widget_add_css_class(schild, "rv-automatisierung");
    // The default alignment fills the overlay, and the yellow background would then cover the
    // whole page.
    gtk_widget_set_halign(schild, GTK_ALIGN_START);
    gtk_widget_set_valign(schild, GTK_ALIGN_END);
    gtk_widget_set_can_target(schild, FALSE);
    gtk_widget_set_can_focus(schild, FALSE);
    return schild;
}

}  // namespace

// Must run before the page starts loading, or `bei_laden` could miss the end of the load. The
// three reports are independent of each other; the sign is built in any case.
GtkWidget* richte_automatisierung_ein(WebKitWebView* ansicht, const Automatisierung& automatisierung) {
    if (!automatisierung.zustand.empty()) {
        g_timeout_add(250, frage_zustand, new Bericht{ansicht, automatisierung.zustand});
    }
    if (!automatisierung.skript.empty() && !automatisierung.ergebnis.empty()) {
        std::ifstream datei(automatisierung.skript, std::ios::binary);
        std::stringstream text;
        // The script is read once, here; later changes to its file have no effect on this run.
        text << datei.rdbuf();
        auto* skript = new Skript{text.str(), automatisierung.ergebnis};
        g_signal_connect(ansicht, "load-changed", G_CALLBACK(bei_laden), skript);
    }
    if (automatisierung.konsole) {
        webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(ansicht), TRUE);
        g_signal_connect(ansicht, "load-failed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, char* uri, GError* fehler, gpointer) -> gboolean {
                             g_printerr("Laden fehlgeschlagen: %s: %s\n", uri, fehler->message);
                             // FALSE leaves the signal unhandled, so WebKit still does its own
                             // error handling after the message.
                             return FALSE;
                         }),
                         nullptr);
        g_signal_connect(ansicht, "web-process-terminated",
                         G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason grund, gpointer) {
                             g_printerr("Webprozess beendet: %d\n", static_cast<int>(grund));
                         }),
                         nullptr);
    }
    return baue_schild();
}

}  // namespace shell::gtk
