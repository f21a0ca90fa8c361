// The two custom schemes: the page's own assets, and rv, the reading endpoint.
#include <libsoup/soup.h>

#include <memory>
#include <new>
#include <thread>

#include "http/ganze_antwort.hpp"
#include "http/pflichtfelder.hpp"

#include "shell/gtk/intern.hpp"

namespace shell::gtk {

namespace {

// The body of the answer for a request that found no memory, made once at registration; handing
// it to a response takes a reference, no copy.
GBytes* KEIN_SPEICHER = nullptr;

// Finishes a request with a body the response shares. Runs on the main thread, which also
// drops the request's last reference. What GLib allocates here it gets or ends the program, as
// GLib does; nothing here throws.
void sende(WebKitURISchemeRequest* anfrage, int status, const http::Kopfzeilen& kopfzeilen, GBytes* bytes) {
    GInputStream* strom = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* antwort =
        webkit_uri_scheme_response_new(strom, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(antwort, static_cast<guint>(status), nullptr);
    // The Content-Type must be among these headers: once headers are set, a separately set
    // content type is lost.
    SoupMessageHeaders* kopf = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, wert] : kopfzeilen) soup_message_headers_append(kopf, name.c_str(), wert.c_str());
    for (const auto& [name, wert] : http::PFLICHTFELDER)
        if (!http::kopfwert(kopfzeilen, name)) soup_message_headers_append(kopf, name, wert);
    webkit_uri_scheme_response_set_http_headers(antwort, kopf);
    webkit_uri_scheme_request_finish_with_response(anfrage, antwort);
    g_object_unref(antwort);
    g_object_unref(strom);
}

void sende_kein_speicher(WebKitURISchemeRequest* anfrage, const Registrierung& registrierung) {
    sende(anfrage, registrierung.kein_speicher.status, registrierung.kein_speicher.kopfzeilen, KEIN_SPEICHER);
}

// Sends the answer with its body whole (a streamed one read first), or the prepared answer when
// there is no memory for it.
void beantworte(WebKitURISchemeRequest* anfrage, http::Antwort& antwort, const Registrierung& registrierung) {
    const http::Antwort& ganz = http::als_ganze(antwort, registrierung.kein_speicher);
    if (&ganz == &registrierung.kein_speicher) return sende_kein_speicher(anfrage, registrierung);
    std::string* inhalt = new (std::nothrow) std::string(std::move(antwort.koerper));
    if (!inhalt) return sende_kein_speicher(anfrage, registrierung);
    GBytes* bytes = g_bytes_new_with_free_func(inhalt->data(), inhalt->size(),
                                               [](gpointer p) { delete static_cast<std::string*>(p); }, inhalt);
    sende(anfrage, antwort.status, antwort.kopfzeilen, bytes);
    g_bytes_unref(bytes);
}

void bei_seitenanfrage(WebKitURISchemeRequest* anfrage, gpointer daten) {
    const auto& registrierung = *static_cast<const Registrierung*>(daten);
    try {
        const char* pfad = webkit_uri_scheme_request_get_path(anfrage);
        auto seite = registrierung.seite(pfad ? pfad : "/");
        beantworte(anfrage, seite, registrierung);
    } catch (...) {
        // An exception must not cross into WebKit: the request still gets its answer.
        sende_kein_speicher(anfrage, registrierung);
    }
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

// One rv request on its way: made on the main thread, filled on the request's thread, sent
// and freed on the main thread again. Everything it needs on the way back is allocated before
// the request's thread starts, so a request that finds no memory still comes back.
struct Auftrag {
    WebKitURISchemeRequest* anfrage;  // holds a reference
    const Registrierung* registrierung;
    http::Anfrage gelesen;
    http::Antwort antwort;
};

gboolean sende_auftrag(gpointer daten) {
    std::unique_ptr<Auftrag> auftrag(static_cast<Auftrag*>(daten));
    beantworte(auftrag->anfrage, auftrag->antwort, *auftrag->registrierung);
    g_object_unref(auftrag->anfrage);
    return G_SOURCE_REMOVE;
}

// Each request gets its own thread, so a slow read never holds up the window or another
// request; the answer goes back to the main thread, which alone may finish the request.
void bei_datenanfrage(WebKitURISchemeRequest* anfrage, gpointer daten) {
    const auto& registrierung = *static_cast<const Registrierung*>(daten);
    std::unique_ptr<Auftrag> auftrag;
    try {
        auftrag.reset(new Auftrag{anfrage, &registrierung, lies_anfrage(anfrage), {}});
        g_object_ref(anfrage);
        std::thread([a = auftrag.get()] {
            try {
                a->antwort = a->registrierung->schema_rv(a->gelesen);
            } catch (...) {
                a->antwort.kein_speicher = true;  // the handler answers everything; this is a last resort
            }
            g_idle_add(sende_auftrag, a);
        }).detach();
        auftrag.release();  // the thread owns it now
    } catch (...) {
        // No memory or no thread for the request: it is answered now, on this thread.
        if (auftrag) g_object_unref(anfrage);
        sende_kein_speicher(anfrage, registrierung);
    }
}

}  // namespace

void registriere_schemata(WebKitWebContext* kontext, const Registrierung& registrierung) {
    // The registration lives as long as the application, and with it the prepared answer.
    if (!KEIN_SPEICHER)
        KEIN_SPEICHER = g_bytes_new_static(registrierung.kein_speicher.koerper.data(),
                                           registrierung.kein_speicher.koerper.size());
    WebKitSecurityManager* sicherheit = webkit_web_context_get_security_manager(kontext);
    webkit_security_manager_register_uri_scheme_as_secure(sicherheit, SEITENSCHEMA);
    webkit_security_manager_register_uri_scheme_as_secure(sicherheit, "rv");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(sicherheit, "rv");
    auto* daten = const_cast<Registrierung*>(&registrierung);
    webkit_web_context_register_uri_scheme(kontext, SEITENSCHEMA, bei_seitenanfrage, daten, nullptr);
    webkit_web_context_register_uri_scheme(kontext, "rv", bei_datenanfrage, daten, nullptr);
}

}  // namespace shell::gtk
