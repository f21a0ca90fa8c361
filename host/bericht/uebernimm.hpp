#pragma once
// The last step of writing a report: the finished temporary sibling takes the target's name.
#include <expected>
#include <filesystem>
#include <string>

namespace bericht {

// Puts `teil` on the disk and renames it to `ziel`, replacing a file there in one step. A
// missing or empty `teil` (the printer wrote nothing) is an error and leaves no file; a failed
// flush deletes `teil`; a failed rename keeps it.
std::expected<void, std::string> uebernimm(const std::filesystem::path& teil, const std::filesystem::path& ziel);

}  // namespace bericht
