#pragma once
// The release manifest latest-viewer.json: which version is offered, with its notes, date,
// package address and signature for this platform.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace updater {

struct Angebot {
    std::string version;
    std::string aktuell;  // the installed version
    std::string notizen;  // "" when none
    std::string datum;    // YYYY-MM-DD, "" when none
    std::string url;
    std::string signatur;
};

// "linux-x86_64" for this program (os-arch).
std::string_view plattform();

// Nothing when the offered version is not newer than `installiert`; else the offer with the
// entry "{plattform}-{art}", or "{plattform}", or the top-level url and signature. With
// `nur_diese_art` only the first will do (a Debian package is no folder's archive).
std::expected<std::optional<Angebot>, std::string> lies_freigabe(std::string_view json, std::string_view installiert,
                                                                 std::string_view plattform, std::string_view art,
                                                                 bool nur_diese_art = false);

}  // namespace updater
