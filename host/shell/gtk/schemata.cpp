// The two custom schemes: the page's own assets, and rv, the reading endpoint.
#include <libsoup/soup.h>

#include <memory>
#include <thread>

#include "shell/gtk/intern.hpp"

namespace shell::gtk {

namespace {

// Finishes a request. Runs on the main thread, which also drops the request's last reference.
void beantworte(WebKitURISchemeRequest* anfrage, int status, const http::Kopfzeilen& kopfzeilen,
                std::string koerper) {
    auto* inhalt = new std::string(std::move(koerper));
    GBytes* bytes = g_bytes_new_with_free_func(inhalt->data(), inhalt->size(),
                                               [](gpointer p) { delete static_cast<std::string*>(p); }, inhalt);
    GInputStream* strom = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* antwort =
        webkit_uri_scheme_response_new(strom, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(antwort, static_cast<guint>(status), nullptr);
    // The Content-Type must be among these headers: once headers are set, a separately set
    // content type is lost.
    SoupMessageHeaders* kopf = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, wert] : kopfzeilen) soup_message_headers_append(kopf, name.c_str(), wert.c_str());
    webkit_uri_scheme_response_set_http_headers(antwort, kopf);
    webkit_uri_scheme_request_finish_with_response(anfrage, antwort);
    g_object_unref(antwort);
    g_object_unref(strom);
    g_bytes_unref(bytes);
}

void bei_seitenanfrage(WebKitURISchemeRequest* anfrage, gpointer daten) {
    const auto& registrierung = *static_cast<const Registrierung*>(daten);
    const char* pfad = webkit_uri_scheme_request_get_path(anfrage);
    auto seite = registrierung.seite(pfad ? pfad : "/");
    beantworte(anfrage, seite.status, seite.kopfzeilen, std::move(seite.koerper));
}

http::Anfrage lies_anfrage(WebKitURISchemeRequest* anfrage) {
    http::Anfrage ergebnis;
    const char* methode = webkit_uri_scheme_request_get_http_method(anfrage);
    ergebnis.methode = methode ? methode : "GET";
    const char* pfad = webkit_uri_scheme_request_get_path(anfrage);
    ergebnis.pfad = pfad ? pfad : "/";
    if (SoupMessageHeaders* kopf = webkit_uri_scheme_request_get_http_headers(anfrage)) {
        soup_message_headers_foreach(
            kopf,
            [](const char* name, const char* wert, gpointer liste) {
                static_cast<http::Kopfzeilen*>(liste)->emplace(name, wert);
            },
            &ergebnis.kopfzeilen);
    }
    return ergebnis;
}

// Each request gets its own thread, so a slow read never holds up the window or another
// request; the answer goes back to the main thread, which alone may finish the request.
void bei_datenanfrage(WebKitURISchemeRequest* anfrage, gpointer daten) {
    const auto& registrierung = *static_cast<const Registrierung*>(daten);
    g_object_ref(anfrage);
    std::thread([anfrage, bediene = registrierung.schema_rv, lesen = lies_anfrage(anfrage)] {
        auto antwort = std::make_shared<http::Antwort>(bediene(lesen));
        im_hauptthread([anfrage, antwort] {
            beantworte(anfrage, antwort->status, antwort->kopfzeilen, std::move(antwort->koerper));
            g_object_unref(anfrage);
        });
    }).detach();
}

}  // namespace

void registriere_schemata(WebKitWebContext* kontext, const Registrierung& registrierung) {
    WebKitSecurityManager* sicherheit = webkit_web_context_get_security_manager(kontext);
    webkit_security_manager_register_uri_scheme_as_secure(sicherheit, SEITENSCHEMA);
    webkit_security_manager_register_uri_scheme_as_secure(sicherheit, "rv");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(sicherheit, "rv");
    auto* daten = const_cast<Registrierung*>(&registrierung);
    webkit_web_context_register_uri_scheme(kontext, SEITENSCHEMA, bei_seitenanfrage, daten, nullptr);
    webkit_web_context_register_uri_scheme(kontext, "rv", bei_datenanfrage, daten, nullptr);
}

}  // namespace shell::gtk
