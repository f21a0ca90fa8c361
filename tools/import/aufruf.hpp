// The command line of rv3d-import.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "importieren.hpp"

namespace rvimport {

// Lists the options that leseAufruf parses, so a new option means a change in both places.
// leseAufruf itself would refuse --help, -h and --version as unknown options, which is why they
// have to be caught before it is called. AUSGABE stands before EXPORT because leseAufruf takes the
// first bare name as the target. The text ends in a newline and can be printed as it stands.
inline constexpr std::string_view HILFE =
    "Aufruf: rv3d-import [--umwandeln] [--medien ORDNER] AUSGABE.rv3d EXPORT.xml [WEITERE.xml …]\n"
    "\n"
    "Macht aus Austauschdateien einer Kanalinspektion (DWA-M 150 ab 04-2010 Typ B, ISYBAU XML\n"
    "2006, 2013 und 2017) mit ihren Videos, Fotos und PDF-Berichten eine Projektdatei für den\n"
    "Rovena Viewer. Stammdaten und Zustandsdaten dürfen in getrennten Dateien liegen.\n"
    "\n"
    "  --medien ORDNER  Videos, Fotos und PDFs hier suchen (mit Unterordnern; Groß- und\n"
    "                   Kleinschreibung egal). Ohne: im Ordner der XML-Dateien.\n"
    "  --umwandeln      Videos, die im Viewer nicht spielen (etwa MPEG-2, .mpg), mit ffmpeg\n"
    "                   in H.264 (MP4) umwandeln; der Originalname bleibt in quelleOriginal.\n"
    "  --help, -h       Diese Hilfe.\n"
    "  --version        Die Version.\n"
    "\n"
    "Fehlende Medien sind Hinweise, keine Fehler. Die Projektdatei entsteht erst, wenn alles\n"
    "gelungen ist. Rückgabe: 0 geschrieben, 1 Eingabe nicht verwendbar, 2 falscher Aufruf.\n";

// The run asked for; --help and --version are answered before (befehlszeile).
std::expected<Auftrag, std::string> leseAufruf(std::span<const std::string_view> argumente);

}  // namespace rvimport
