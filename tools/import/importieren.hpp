// One run of rv3d-import: read the exchange files, find the media, map to project.json,
// convert videos when asked, pack. Stage lines and the summary go to standard output,
// progress bars to standard error. Nothing is written under the target's name unless the
// whole run succeeds.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rvimport {

struct Auftrag {
    std::filesystem::path ziel;
    std::vector<std::filesystem::path> xml;
    std::optional<std::filesystem::path> medien;  // default: the folders of the XML files
    bool umwandeln = false;
};

std::expected<void, std::string> importiere(const Auftrag& auftrag);

}  // namespace rvimport
