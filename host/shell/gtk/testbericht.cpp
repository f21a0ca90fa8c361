// Reports for the window tests, off unless their RV_TEST_… variable is set:
//   RV_TEST_ZUSTAND=datei   every 250 ms the page's state as JSON (window.__rv.state() and
//                           what the page holds of the open project), written atomically;
//   RV_TEST_SKRIPT=datei.js once the page has loaded, the file's content runs as the body of
//                           an async function in the page; its JSON result (or {"fehler": …})
//                           goes to RV_TEST_ERGEBNIS.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/gtk/intern.hpp"

namespace shell::gtk {

namespace {

// Evaluates to a string, which bei_zustand relies on. `typeof RV` finds a global declared with let
// or const, which window.RV would miss, and does not throw before the page has defined it. An
// exception in state() becomes part of the report instead of costing the whole of it. Fields that
// are undefined, such as update.gefunden before it is set, are left out by JSON.stringify.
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

// Writes "x.json.teil" beside "x.json" and renames it over the target, so a test polling the file
// never reads a half-written one. The neighbouring name keeps both on one file system, which
// rename needs.
void schreibe_atomar(const std::string& pfad, const std::string& inhalt) {
    const std::string teil = pfad + ".teil";
    {
        std::ofstream datei(teil, std::ios::binary | std::ios::trunc);
        datei << inhalt << '\n';
    }
    // The inner block has closed the stream by now; renaming earlier could expose a file whose
    // buffer is not yet written out.
    std::rename(teil.c_str(), pfad.c_str());
}

// A script without a return value gives undefined, which has no JSON form, so it is reported as
// null.
std::string als_json(JSCValue* wert) {
    if (wert == nullptr || jsc_value_is_undefined(wert)) return "null";
    char* json = jsc_value_to_json(wert, 0);
    std::string text = json ? json : "null";
    g_free(json);
    return text;
}

// Builds the error object by hand: quotes and backslashes are escaped, control characters dropped,
// so `a"b` plus a newline becomes `a\"b`.
std::string fehler_json(const char* text) {
    std::string json = "{\"fehler\":\"";
    for (const char* c = text; *c; ++c) {
        if (*c == '"' || *c == '\\') json += '\\';
        // Without the cast, the bytes of an umlaut in UTF-8 would be negative where char is
        // signed, and would be dropped as control characters.
        if (static_cast<unsigned char>(*c) >= 0x20) json += *c;
    }
    return json + "\"}";
}

// Shared by every tick of the timer and each pending evaluation, so it has to outlive them all;
// the timer itself never stops.
struct Bericht {
    WebKitWebView* ansicht;
    std::string zustand_datei;
};

// When the evaluation fails, nothing is written and the file keeps the last state that was read.
void bei_zustand(GObject* quelle, GAsyncResult* ergebnis, gpointer daten) {
    auto* bericht = static_cast<Bericht*>(daten);
    GError* fehler = nullptr;
    JSCValue* wert = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(quelle), ergebnis, &fehler);
    if (wert && jsc_value_is_string(wert)) {
        char* text = jsc_value_to_string(wert);
        schreibe_atomar(bericht->zustand_datei, text);
        g_free(text);
    }
    if (wert) g_object_unref(wert);
    if (fehler) g_error_free(fehler);
}

gboolean frage_zustand(gpointer daten) {
    auto* bericht = static_cast<Bericht*>(daten);
    // The call returns at once and bei_zustand gets the result later. The null world name means
    // the page's own script world, where RV and window.__rv are visible.
    webkit_web_view_evaluate_javascript(bericht->ansicht, ZUSTAND_JS, -1, nullptr, nullptr, nullptr, bei_zustand, bericht);
    return G_SOURCE_CONTINUE;
}

struct Skript {
    std::string text;
    std::string ergebnis_datei;
    // Set at the first finished load, so a reload or a later navigation does not run the script
    // again.
    bool gestartet = false;
};

void bei_skriptende(GObject* quelle, GAsyncResult* ergebnis, gpointer daten) {
    auto* skript = static_cast<Skript*>(daten);
    GError* fehler = nullptr;
    JSCValue* wert = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(quelle), ergebnis, &fehler);
    // A script that throws or rejects arrives as a GError with no value, hence the error is
    // checked first. Either way the result file appears, which tells the test that the script has
    // ended.
    schreibe_atomar(skript->ergebnis_datei, fehler ? fehler_json(fehler->message) : als_json(wert));
    if (wert) g_object_unref(wert);
    if (fehler) g_error_free(fehler);
}

void bei_laden(WebKitWebView* ansicht, WebKitLoadEvent ereignis, gpointer daten) {
    auto* skript = static_cast<Skript*>(daten);
    // The signal also reports the earlier stages of a load; at those the page's scripts may not
    // have run yet.
    if (ereignis != WEBKIT_LOAD_FINISHED || skript->gestartet) return;
    skript->gestartet = true;
    webkit_web_view_call_async_javascript_function(ansicht, skript->text.c_str(), -1, nullptr, nullptr, nullptr,
                                                   nullptr, bei_skriptende, skript);
}

}  // namespace

// Has to run before the page finishes loading: bei_laden learns of that from the signal alone and
// would otherwise wait for the next load.
void starte_testberichte(WebKitWebView* ansicht, GtkWindow*) {
    if (const char* datei = std::getenv("RV_TEST_ZUSTAND")) {
        g_timeout_add(250, frage_zustand, new Bericht{ansicht, datei});
    }
    const char* skriptdatei = std::getenv("RV_TEST_SKRIPT");
    const char* ergebnisdatei = std::getenv("RV_TEST_ERGEBNIS");
    // Both variables are needed; with one missing, no script runs.
    if (skriptdatei && ergebnisdatei) {
        std::ifstream datei(skriptdatei, std::ios::binary);
        std::stringstream text;
        text << datei.rdbuf();
        auto* skript = new Skript{text.str(), ergebnisdatei};
        g_signal_connect(ansicht, "load-changed", G_CALLBACK(bei_laden), skript);
    }
    // RV_TEST_KONSOLE sends the page's console messages to standard output and reports failed
    // loads and the end of the web process on standard error.
    if (std::getenv("RV_TEST_KONSOLE")) {
        webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(ansicht), TRUE);
        g_signal_connect(ansicht, "load-failed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, char* uri, GError* fehler, gpointer) -> gboolean {
                             g_printerr("Laden fehlgeschlagen: %s: %s\n", uri, fehler->message);
                             // FALSE leaves the failure to WebKit's own handling, so its error
                             // page still appears.
                             return FALSE;
                         }),
                         nullptr);
        g_signal_connect(ansicht, "web-process-terminated",
                         G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason grund, gpointer) {
                             g_printerr("Webprozess beendet: %d\n", static_cast<int>(grund));
                         }),
                         nullptr);
    }
}

}  // namespace shell::gtk
