#pragma once
// The messages with which a project file is refused. Page and host show the same texts, so
// they live here once; each is shown to the user as it is.
#include <string>
#include <string_view>

namespace rvformat {

// 1: no end record in the search window (also: file shorter than an end record)
inline constexpr std::string_view TEXT_KEIN_VERZEICHNIS =
    "Keine gültige Projektdatei (Inhaltsverzeichnis fehlt – Download unvollständig?)";
// 2: the ZIP64 locator points at something that is not a ZIP64 end record
inline constexpr std::string_view TEXT_ZIP64_BESCHAEDIGT = "ZIP64-Verzeichnis beschädigt";
// 3: the central directory reaches past the end of the file (found while indexing)
inline constexpr std::string_view TEXT_ABGESCHNITTEN = "Datei ist abgeschnitten (Download unvollständig)";
// 4: a directory header without its signature, or running past the directory
inline constexpr std::string_view TEXT_VERZEICHNIS_BESCHAEDIGT = "Inhaltsverzeichnis beschädigt";
// 9: the manifest's format is not ours
inline constexpr std::string_view TEXT_KEINE_ROVENA_DATEI = "Keine Rovena-Projektdatei";

// 5: no local header signature at an entry's local header offset
inline std::string text_eintrag_beschaedigt(std::string_view name) {
    return "Eintrag beschädigt: " + std::string(name);
}
// 6: compression method other than stored
inline std::string text_kompression(std::string_view name) {
    return "Nicht unterstützte Kompression in " + std::string(name);
}
// 7: an entry's data reaches past the end of the file
inline std::string text_ueber_dateiende(std::string_view name) {
    return "Eintrag reicht über Dateiende: " + std::string(name);
}
// 8: a fixed entry, or any requested entry, is not in the table
inline std::string text_fehlt(std::string_view name) {
    return "Fehlt in Projektdatei: " + std::string(name);
}
// 10: a major format version this viewer does not know
inline std::string text_formatversion(std::string_view version) {
    return "Diese Datei hat Formatversion " + std::string(version) + ". Bitte Viewer aktualisieren.";
}

}  // namespace rvformat
