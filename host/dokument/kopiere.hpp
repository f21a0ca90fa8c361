#pragma once
// Copies one entry of the open project into a file, through a temporary sibling that takes
// the target's name only once everything is written and on the disk.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace dokument {

// The temporary sibling: the target's extension replaced by "rv-teil" (Bericht.pdf →
// Bericht.rv-teil), added when there is none.
std::filesystem::path teil_pfad(const std::filesystem::path& ziel);

// The operating system's error text together with its number.
std::string systemfehler(int fehlernummer);

// Bytes written, or the German error text. Reads from the project open at the start of the
// call; it stays open for the copy even if another one is opened meanwhile.
std::expected<std::uint64_t, std::string> kopiere(std::string_view eintrag, const std::filesystem::path& ziel);

}  // namespace dokument
