// Which exchange format a file is, from the file itself: root element, namespace and version
// field. Refuses what no reader here understands, naming the line and what was expected.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace rvimport {

enum class Format { Dwa, Isybau2006, Isybau2013, Isybau2017 };

struct Erkannt {
    Format format;
    std::string version;  // as written: "04-2010", "2013-02"
};

inline constexpr std::string_view ISYBAU_NAMENSRAUM = "http://www.ofd-hannover.la/Identifikation";

std::expected<Erkannt, std::string> erkenne(const std::filesystem::path& datei);
std::expected<Erkannt, std::string> erkenneSpeicher(std::string_view daten, std::string_view name);

std::string formatName(const Erkannt& e);

}  // namespace rvimport
