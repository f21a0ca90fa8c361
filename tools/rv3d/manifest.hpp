// The text of manifest.json: format identification and the digests of every other entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rv3d {

struct ManifestDatei {
    std::string pfad;
    std::uint64_t groesse = 0;
    bool bloecke = false;             // digests per block instead of one sha256
    std::vector<std::string> digests;  // one (sha256) or one per block
};

struct ManifestKopf {
    std::string format;
    std::optional<std::string> formatVersion;  // missing: key left out
    bool formatVersionZahl = false;            // write the version as a JSON number
    std::uint64_t blockGroesse = 0;
};

// Whether a text is a JSON number literal ("1", "1.0", "-2e3").
bool istJsonZahl(std::string_view text);

std::string jsonText(std::string_view text);

std::string manifestText(const ManifestKopf& kopf, const std::vector<ManifestDatei>& dateien);

}  // namespace rv3d
