// One exchange file into the Bestand: recognise its format, then read it with its reader.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "erkennung.hpp"
#include "modell.hpp"

namespace rvimport {

std::expected<Erkannt, std::string> liesEin(const std::filesystem::path& datei, Bestand& bestand);
// The same from memory; `nur` makes one reader read whatever the data is (for fuzzing).
std::expected<Erkannt, std::string> liesEinSpeicher(std::string_view daten, std::string_view name, Bestand& bestand,
                                                   std::optional<Format> nur = std::nullopt);

}  // namespace rvimport
