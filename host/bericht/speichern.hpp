#pragma once
// The page commands of the condition report: rv_bericht_speichern writes the report the page
// shows as a PDF where the user wants it; rv_bericht_drucken sends it to a printer through the
// system's print dialog.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "dokument/speichern.hpp"

namespace bericht {

using Antwort = dokument::Antwort;
using Antworte = dokument::Antworte;

// Prints the window's page into a PDF file; the callback gets nothing or the error text, on
// the window's thread.
using DruckeAlsPdf =
    std::function<void(const std::filesystem::path&, std::function<void(std::expected<void, std::string>)>)>;

// Arguments {"name": text}, the proposed file name. Called on the window's thread. The page is
// printed into the target's temporary sibling, which takes the target's name when complete.
// Answers the path written, null when the user cancelled the dialog, or the error text.
// `testordner` replaces the dialog as for rv_dokument_speichern.
void rv_bericht_speichern(const nlohmann::json& argumente, const std::optional<std::filesystem::path>& testordner,
                          const dokument::Umgebung& umgebung, const dokument::ZeigeSpeicherdialog& zeige_dialog,
                          const DruckeAlsPdf& drucke, const dokument::Hintergrund& hintergrund, Antworte antworte);

}  // namespace bericht
