#pragma once
// The command line of rovena-dienst: [--port N] [PROJEKT], the project a file or a portal link.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dienst {

inline constexpr std::string_view AUFRUF_TEXT =
    "Aufruf: rovena-dienst [--port N] [PROJEKT.rv3d | 'rovena://oeffnen?url=…']\n"
    "Stellt die Seite und das Projekt unter http://127.0.0.1:N/ bereit (nur auf diesem Rechner).\n"
    "Ein Link aus dem Auftragsplaner öffnet das Projekt dort, ohne es herunterzuladen.\n"
    "Ohne --port wählt das System einen freien Port. Adresse mit #app öffnen.\n"
    "\n"
    "  --port N     auf Port N von 127.0.0.1 bereitstellen\n"
    "  --help       diese Hilfe zeigen\n"
    "  --version    die Fassung zeigen\n";

struct Aufruf {
    std::uint16_t port = 0;
    std::optional<std::string> projekt;
};

// The arguments after the program name, --help and --version already answered
// (befehlszeile). Errors are German texts for standard error.
std::expected<Aufruf, std::string> lies_aufruf(const std::vector<std::string>& argumente);

}  // namespace dienst
