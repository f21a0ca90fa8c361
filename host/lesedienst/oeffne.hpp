#pragma once
// Opening a selection: a local project file, or a link from the portal.
#include <expected>
#include <string>
#include <string_view>

#include "lesedienst/projekt.hpp"

namespace lesedienst {

inline constexpr std::string_view TEXT_LINK_ABGELEHNT =
    "Dieser Link stammt nicht aus dem Auftragsplaner und wird nicht geöffnet.";

// A folder, a named pipe or a device given as the project.
inline constexpr std::string_view TEXT_KEINE_DATEI =
    "Datei kann nicht geöffnet werden: keine reguläre Datei (Ordner, Pipe oder Gerät)";

// Opens and indexes a local project file. `pfad` is the path as the system gave it (bytes).
std::expected<Projekt, std::string> oeffne_datei(const std::string& pfad);

// Opens and indexes a project file on the portal (portal.hpp). A link that does not lead to the
// portal is refused with TEXT_LINK_ABGELEHNT before any request is sent.
std::expected<Projekt, std::string> oeffne_link(const std::string& text);

// The last component of a path as text, or empty text if the path has none.
std::string letzte_komponente(std::string_view pfad);

}  // namespace lesedienst
