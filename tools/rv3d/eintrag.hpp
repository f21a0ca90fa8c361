// The entries of a container to be: files below the folder, generated text, holes of zeros.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace rv3d {

enum class Herkunft { Datei, Speicher, Nullen };

struct Eintrag {
    std::string name;  // '/'-separated path inside the container
    Herkunft herkunft = Herkunft::Datei;
    std::filesystem::path pfad;  // Datei
    std::string inhalt;          // Speicher
    std::uint64_t groesse = 0;
    long long mzeit = 0;         // Unix time for the DOS time stamp
    std::uint32_t crc = 0;       // of the entry's own bytes
    // SHA-256 digests (hex) of the bytes that readers will see under this name; one per
    // block, or one of the whole when the entry fits in one block.
    std::vector<std::string> digests;
};

// Every regular file below `ordner` (a generated manifest.json at its root is skipped and
// reported in `hinweise`), sorted byte-wise by name.
std::expected<std::vector<Eintrag>, std::string> sammle(const std::filesystem::path& ordner,
                                                       std::vector<std::string>& hinweise);

bool istUtf8(std::string_view text);
// The text with every byte that is not valid UTF-8 written as \xNN, for messages.
std::string zeigbar(std::string_view text);

}  // namespace rv3d
