// APP_BRUECKE: how the page calls host commands and learns where the project's data lives.
#include <memory>
#include <string>

#include "shell/gtk/intern.hpp"

namespace shell::gtk {

namespace {

// Runs before any script of the page. Commands travel as JSON text through the script-message
// channel "rv"; the host answers {"ok": …} or {"fehler": text}, and the promise rejects with
// the plain text, which the page shows as it is.
constexpr const char* BRUECKE_JS = R"JS((() => {
  'use strict';
  const basis = '@BASIS@';
  const kanal = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.rv;
  function invoke(name, args) {
    let nachricht;
    try {
      nachricht = JSON.stringify({ befehl: String(name), argumente: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject('Ungültiger Befehlsaufruf: ' + String(e && e.message || e));
    }
    if (!kanal) return Promise.reject('Die Verbindung zum Programm fehlt.');
    return kanal.postMessage(nachricht).then((antwort) => {
      const huelle = JSON.parse(antwort);
      if (Object.prototype.hasOwnProperty.call(huelle, 'fehler')) throw huelle.fehler;
      return huelle.ok;
    });
  }
  // (scheme, path) -> address. The rv scheme is handed out in its http form on the loopback
  // server, because the web view plays media only over http.
  function adresse(schema, pfad) {
    const rest = String(pfad === undefined || pfad === null ? '' : pfad).replace(/^\/+/, '');
    if (schema === 'rv') return basis + rest;
    return String(schema) + '://localhost/' + rest;
  }
  Object.defineProperty(window, 'APP_BRUECKE', {
    value: Object.freeze({ invoke, adresse }),
    writable: false, configurable: false, enumerable: true,
  });
})();
)JS";

std::string bruecke_js(const Konfiguration& konfiguration) {
    std::string js = BRUECKE_JS;
    const std::string basis = "http://127.0.0.1:" + std::to_string(konfiguration.port) + konfiguration.praefix + "/";
    js.replace(js.find("@BASIS@"), 7, basis);
    return js;
}

struct Kanal {
    const Registrierung* registrierung;
    WebKitWebView** ansicht;
};

void antworte(WebKitScriptMessageReply* antwort, JSCContext* kontext, const std::string& huelle) {
    JSCValue* wert = jsc_value_new_string(kontext, huelle.c_str());
    webkit_script_message_reply_return_value(antwort, wert);
    g_object_unref(wert);
    webkit_script_message_reply_unref(antwort);
    g_object_unref(kontext);
}

// Only our own page may call commands: a page from anywhere else never gets the bridge script,
// and a message from it is refused here as well.
bool von_eigener_seite(WebKitWebView* ansicht) {
    const char* uri = ansicht ? webkit_web_view_get_uri(ansicht) : nullptr;
    return uri != nullptr && g_str_has_prefix(uri, SEITENURSPRUNG);
}

gboolean bei_nachricht(WebKitUserContentManager*, JSCValue* wert, WebKitScriptMessageReply* antwort, gpointer daten) {
    const auto& kanal = *static_cast<Kanal*>(daten);
    JSCContext* kontext = JSC_CONTEXT(g_object_ref(jsc_value_get_context(wert)));
    webkit_script_message_reply_ref(antwort);
    if (!von_eigener_seite(*kanal.ansicht) || !jsc_value_is_string(wert)) {
        antworte(antwort, kontext, R"({"fehler":"Dieser Aufruf ist nicht erlaubt."})");
        return TRUE;
    }
    char* text = jsc_value_to_string(wert);
    const std::string nachricht = text ? text : "";
    g_free(text);
    kanal.registrierung->befehle(nachricht, [antwort, kontext](std::string huelle) {
        // The answer may come from a worker; the reply belongs to the main thread.
        im_hauptthread([antwort, kontext, huelle = std::move(huelle)] { antworte(antwort, kontext, huelle); });
    });
    return TRUE;
}

}  // namespace

WebKitUserContentManager* baue_bruecke(const Konfiguration& konfiguration, const Registrierung& registrierung,
                                       WebKitWebView** ansicht_fuer_absender) {
    WebKitUserContentManager* inhalte = webkit_user_content_manager_new();
    const char* erlaubt[] = {"rvapp://localhost/*", nullptr};
    const std::string js = bruecke_js(konfiguration);
    WebKitUserScript* skript = webkit_user_script_new(js.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, erlaubt, nullptr);
    webkit_user_content_manager_add_script(inhalte, skript);
    webkit_user_script_unref(skript);

    auto* kanal = new Kanal{&registrierung, ansicht_fuer_absender};  // lives as long as the process
    g_signal_connect(inhalte, "script-message-with-reply-received::rv", G_CALLBACK(bei_nachricht), kanal);
    webkit_user_content_manager_register_script_message_handler_with_reply(inhalte, "rv", nullptr);
    return inhalte;
}

}  // namespace shell::gtk
