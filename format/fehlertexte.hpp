#pragma once
// The messages with which a project file is refused. Page and host show the same texts, so
// they are written once, in fehlertexte.json, which the build turns into the table included
// here and which the page's bundle imports; each is shown to the user as it is.
#include <string>
#include <string_view>

#include "format/fehlertexte_tabelle.hpp"

namespace rvformat {

// A text of the table with its "{}" replaced by a name or value.
inline std::string fuelle(std::string_view vorlage, std::string_view wert) {
    const auto stelle = vorlage.find("{}");
    if (stelle == std::string_view::npos) return std::string(vorlage);
    return std::string(vorlage.substr(0, stelle)) + std::string(wert) +
           std::string(vorlage.substr(stelle + 2));
}

// 1: no end record in the search window (also: file shorter than an end record)
inline constexpr std::string_view TEXT_KEIN_VERZEICHNIS = texte::keinVerzeichnis;
// 2: the ZIP64 locator points at something that is not a ZIP64 end record
inline constexpr std::string_view TEXT_ZIP64_BESCHAEDIGT = texte::zip64Beschaedigt;
// 3: the central directory reaches past the end of the file (found while indexing)
inline constexpr std::string_view TEXT_ABGESCHNITTEN = texte::abgeschnitten;
// 4: a directory header without its signature, or running past the directory
inline constexpr std::string_view TEXT_VERZEICHNIS_BESCHAEDIGT = texte::verzeichnisBeschaedigt;
// 9: the manifest's format is not ours
inline constexpr std::string_view TEXT_KEINE_ROVENA_DATEI = texte::keineRovenaDatei;

// 5: no local header signature at an entry's local header offset
inline std::string text_eintrag_beschaedigt(std::string_view name) {
    return fuelle(texte::eintragBeschaedigt, name);
}
// 6: compression method other than stored
inline std::string text_kompression(std::string_view name) { return fuelle(texte::kompression, name); }
// 7: an entry's data reaches past the end of the file
inline std::string text_ueber_dateiende(std::string_view name) {
    return fuelle(texte::ueberDateiende, name);
}
// 8: a fixed entry, or any requested entry, is not in the table
inline std::string text_fehlt(std::string_view name) { return fuelle(texte::fehlt, name); }
// 10: a major format version this viewer does not know
inline std::string text_formatversion(std::string_view version) {
    return fuelle(texte::formatversion, version);
}

}  // namespace rvformat
