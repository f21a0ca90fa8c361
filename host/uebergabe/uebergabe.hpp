#pragma once
// What a hand-over from the desktop selects: of a list of URLs, the first "rovena" link wins,
// wherever it stands; otherwise the first local file. Everything else in the list is ignored.
#include <optional>
#include <string>
#include <vector>

namespace uebergabe {

struct Uebergabe {
    enum class Art { Link, Datei };
    Art art;
    std::string text;  // the link as it is passed on, or the file's path
    std::string name;  // for a file: its display name for the title; empty for a link
};

std::optional<Uebergabe> waehle_uebergabe(const std::vector<std::string>& urls);

}  // namespace uebergabe
