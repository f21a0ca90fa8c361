#pragma once
// manifest.json: format identification, version and the checksums of the entries.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rvformat {

inline constexpr std::string_view MANIFEST_NAME = "manifest.json";
inline constexpr std::string_view PROJEKT_NAME = "project.json";
inline constexpr std::string_view FORMAT_KENNUNG = "rv3d";

struct Dateipruefung {
    std::string pfad;
    std::uint64_t groesse = 0;
    std::optional<std::string> sha256;               // whole entry, lower-case hex
    std::optional<std::vector<std::string>> bloecke; // one digest per block of `blockGroesse`
};

struct Manifest {
    std::string format;
    std::optional<std::string> formatVersion;  // as text; a number in the file is written as JSON writes it
    std::vector<Dateipruefung> dateien;
    std::optional<std::uint64_t> blockGroesse;
};

// Parses the manifest and applies the format and version rules. A text that is not JSON is
// refused with the parser's own message.
std::expected<Manifest, std::string> lies_manifest(std::string_view json_text);

// The major part of a version text (before the first point) read as a number; nothing when it
// is not a number. Only a major part above 0 is refused.
std::optional<double> hauptversion(std::string_view version);

}  // namespace rvformat
