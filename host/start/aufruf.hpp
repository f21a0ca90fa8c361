#pragma once
// The command line of rovena-viewer: [--automatisierung] [PROJEKT.rv3d | rovena://…] …
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace start {

inline constexpr std::string_view HILFE =
    "Aufruf: rovena-viewer [PROJEKT.rv3d | 'rovena://oeffnen?url=…&name=…']\n"
    "Zeigt ein Kanal- oder Hausanschluss-Inspektionsprojekt (.rv3d) im Fenster: 3D-Plan,\n"
    "Inspektionsvideos, Fotos und Berichte, ganz ohne Netz. Ohne Projekt öffnet sich das Fenster\n"
    "leer. Läuft der Viewer schon, übernimmt sein Fenster das Projekt.\n"
    "\n"
    "  --help              diese Hilfe zeigen\n"
    "  --version           die Fassung zeigen\n"
    "  --automatisierung   Testbetrieb für automatische Fenstertests (siehe README)\n";

// The arguments (without the program's name) as the application takes them, or the German
// reason to refuse them. Only the options above are known; after "--" every argument is a
// project, and one that begins with "-" is passed on as "./…", so that it is not taken for an
// option by the window.
std::expected<std::vector<std::string>, std::string> lies_aufruf(const std::vector<std::string>& argumente);

}  // namespace start
