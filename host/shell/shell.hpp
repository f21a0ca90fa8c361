#pragma once
// The window shell's small interface. Nothing here names GTK or WebKit: the rest of the host
// talks to the window through these types, and a shell for another platform would offer the
// same ones.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/anfrage.hpp"
#include "http/antwort.hpp"

namespace shell {

struct Fensterbeschreibung {
    std::string label;  // "main"
    std::string titel;
    std::string seite;  // path of the page in the embedded assets, "index.html"
    int breite = 0, hoehe = 0;
    int min_breite = 0, min_hoehe = 0;
};

// The window's part of the test automation mode: reports about the page for a test that drives
// the window. Files are paths; empty: that report is off.
struct Automatisierung {
    std::string zustand;   // the page's state as JSON every 250 ms, written atomically
    std::string skript;    // run once as the body of an async function when the page has loaded,
    std::string ergebnis;  // its JSON result (or {"fehler": …}) written here
    bool konsole = false;  // the page's console and the helper processes' messages on the terminal
};

struct Konfiguration {
    std::string anwendungskennung;  // "de.rovena.Viewer": a second launch finds the first by it
    std::string produkt;
    std::string version;
    Fensterbeschreibung fenster;
    // The http form of the rv scheme: the loopback server's port and its secret path prefix
    // ("/…"). The page gets it through the bridge; it is never logged.
    std::uint16_t port = 0;
    std::string praefix;
    // Only when the test automation mode was entered; the window then says so.
    std::optional<Automatisierung> automatisierung;
};

// The window "main". Every operation may be called from any thread; it is carried out on the
// window's thread, and does nothing once the window is gone.
class Fenster {
public:
    virtual ~Fenster() = default;
    virtual void setze_titel(std::string titel) = 0;
    virtual void fokussiere() = 0;
    virtual void werte_aus(std::string skript) = 0;
    // Runs `arbeit` on the window's thread.
    virtual void im_fensterthread(std::function<void()> arbeit) = 0;
};

struct Registrierung {
    // A command call from the page, as JSON text; the answer, JSON text, may come from any thread.
    std::function<void(std::string_view nachricht, std::function<void(std::string)> antworte)> befehle;
    // The rv scheme, called on a request's own thread.
    std::function<http::Antwort(const http::Anfrage&)> schema_rv;
    // What a request of either scheme gets when there is no memory for its answer (the answer
    // says `kein_speicher`, or handing it over fails): made at start, sent without allocating.
    http::Antwort kein_speicher;
    // The page's own assets: a GET of an absolute path ("/index.html"), answered with the
    // headers to send (type, content security policy).
    std::function<http::Antwort(std::string_view pfad)> seite;
    // Called once the window exists, before any hand-over arrives.
    std::function<void(Fenster&)> einrichtung;
    // The desktop hands over URLs (a later launch, the file manager). The window may be absent.
    std::function<void(const std::vector<std::string>& urls, Fenster* fenster)> uebergabe;
};

// Whether a display can be opened; its absence is the usual reason the window cannot start.
std::expected<void, std::string> pruefe_bildschirm();

// Runs the application until its window closes; the exit status.
int starte(const Konfiguration& konfiguration, Registrierung registrierung, int argc, char** argv);

// Runs `arbeit` on the window's thread, soon; callable from any thread.
void im_hauptthread(std::function<void()> arbeit);

struct Speicherdialog {
    std::string titel;
    std::string name;
    std::string filtername;                   // empty: no filter
    std::vector<std::string> filterendungen;  // without the dot: "pdf"
    std::optional<std::filesystem::path> startordner;
};

// Shows the native save dialog over the window without blocking it; `fertig` gets the chosen
// path or nothing, on the window's thread. Call on the window's thread.
void zeige_speicherdialog(const Speicherdialog& dialog,
                          std::function<void(std::optional<std::filesystem::path>)> fertig);

// Prints the window's page as a PDF file at `datei` (A4 portrait, without margins of its own:
// the page lays out its sheets itself), without a dialog; `fertig` gets nothing when the file is
// complete or the German error text, on the window's thread. Call on the window's thread.
void drucke_als_pdf(const std::filesystem::path& datei, std::function<void(std::expected<void, std::string>)> fertig);

// Shows the system's print dialog for the window's page; `fertig` is called once the dialog
// closed (printed or cancelled), on the window's thread. Call on the window's thread.
void zeige_druckdialog(std::function<void()> fertig);

}  // namespace shell
