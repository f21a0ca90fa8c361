#pragma once
// The page command that saves one entry of the open project (a report) where the user wants it.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "dokument/speicherplan.hpp"

namespace dokument {

// The command's answer: the path written, null when the user cancelled, or the error text.
using Antwort = std::expected<nlohmann::json, std::string>;
using Antworte = std::function<void(Antwort)>;

// Shows the save dialog without blocking the window and later calls back, on the window's
// thread, with the chosen path or nothing when the user cancelled.
using ZeigeSpeicherdialog =
    std::function<void(const Dialogvorgabe&, std::function<void(std::optional<std::filesystem::path>)>)>;

// Runs blocking work off the window's thread.
using Hintergrund = std::function<void(std::function<void()>)>;

// Arguments {"eintrag": text, "name": text}. Called on the window's thread; `antworte` is
// called exactly once, from the worker that copied or from the window's thread. `testordner`:
// see plane_speichern.
void rv_dokument_speichern(const nlohmann::json& argumente, const std::optional<std::filesystem::path>& testordner,
                           const Umgebung& umgebung,
                           const ZeigeSpeicherdialog& zeige_dialog, const Hintergrund& hintergrund, Antworte antworte);

}  // namespace dokument
