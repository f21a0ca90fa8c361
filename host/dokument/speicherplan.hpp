#pragma once
// Where a report goes: straight into the test automation's folder, or wherever the user picks
// in the save dialog prepared here.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace dokument {

struct Dialogvorgabe {
    std::string titel;                              // "Bericht speichern"
    std::string name;                               // the proposed (cleaned) file name
    bool nur_pdf = false;                           // offer the filter "PDF-Dokument" (*.pdf)
    std::optional<std::filesystem::path> startordner;  // nothing: the dialog's own default
};

// Reads an environment variable; nothing when it is not set.
using Umgebung = std::function<std::optional<std::string>(const char* name)>;

// The process's real environment.
std::optional<std::string> prozessumgebung(const char* name);

// A target path in `testordner` when the test automation gives one (also an empty one: the
// current folder); otherwise the dialog to show. `name` is cleaned with `sauber`.
std::variant<std::filesystem::path, Dialogvorgabe> plane_speichern(std::string_view name,
                                                                   const std::optional<std::filesystem::path>& testordner,
                                                                   const Umgebung& umgebung);

}  // namespace dokument
