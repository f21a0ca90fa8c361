// The media of an export, found by the names the XML gives: the last part of the name (the
// XML may write a path of the recording machine), compared without regard to case, in the
// media folders and all folders below them.
#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rvimport {

class Medienverzeichnis {
public:
    // Files below `ordner` (recursively); `ohne` are left out (the target being written).
    static std::expected<Medienverzeichnis, std::string> lies(const std::vector<std::filesystem::path>& ordner,
                                                              const std::filesystem::path& ohne = {});
    // The file of that name; of several, the first in path order.
    std::optional<std::filesystem::path> finde(std::string_view name) const;
    // How many files below the folders carry that name.
    std::size_t wieOft(std::string_view name) const;
    const std::vector<std::filesystem::path>& pdfs() const { return pdfs_; }
    std::size_t anzahl() const { return nachName_.size(); }

private:
    std::map<std::string, std::vector<std::filesystem::path>> nachName_;
    std::vector<std::filesystem::path> pdfs_;
};

// Lower case for the comparison of names (ASCII and the German umlauts).
std::string klein(std::string_view text);
// The last part of a name written with "/" or "\".
std::string_view letzterTeil(std::string_view name);

}  // namespace rvimport
