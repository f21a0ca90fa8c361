#pragma once
// Whether this program was installed by the package manager. Then its files are dpkg's: an
// update is offered, but installing it is left to the package manager, and the program never
// replaces its own files.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace updater {

// The package that owns `pfad` according to the output of `dpkg-query -S` (lines
// "paket[, paket…]: /pfad"), matched exactly; with merged /usr a file in /usr/lib may be
// recorded as /lib.
std::optional<std::string> paket_in_ausgabe(std::string_view ausgabe, const std::filesystem::path& pfad);

// The package that owns the running program, asked of dpkg; nothing on a system without dpkg
// or for a program dpkg does not know (a build folder, an install into the user's folder).
std::optional<std::string> eigenes_paket();

}  // namespace updater
