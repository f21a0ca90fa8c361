#pragma once
// Unpacking an update package (a tar archive, compressed or not) into a folder. Every member
// must land inside it: absolute paths, "..", links that point out and special files are
// refused before anything of them is written.
#include <expected>
#include <filesystem>
#include <string>

namespace updater {

// Unpacks the archive read from `datei` (from its start) into the existing, empty folder `ziel`.
// On an error the folder may hold part of the package; the caller removes it.
std::expected<void, std::string> packe_aus(int datei, const std::filesystem::path& ziel);

}  // namespace updater
