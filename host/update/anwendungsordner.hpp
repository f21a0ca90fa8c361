#pragma once
// The installed application: a folder of its own (lib/rovena-viewer) with the program and the
// marker file that says the folder is replaced as a whole by updates. Installing unpacks the
// package into a hidden sibling and exchanges the two folders in one step, so the application
// is at every moment either the old or the new version, complete.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace updater {

// The file that marks an application folder; a package must bring it along.
inline constexpr std::string_view MARKE = "ANWENDUNGSORDNER";

struct Anwendung {
    std::filesystem::path ordner;  // absolute, links resolved
    std::string programm;          // the program's file name inside it
};

// The folder this program runs from, if it is an installed application folder (a program
// started from its build folder is not).
std::expected<Anwendung, std::string> eigene_anwendung();

// An anonymous file for the download, in `ordner` (beside the installation, on its file
// system) or, where that cannot be written, in the temporary folder. It vanishes when closed.
std::expected<int, std::string> download_datei(const std::filesystem::path& ordner);

// Unpacks the package in `paket` beside the application and swaps it in. On any failure the
// application is left exactly as it was and nothing of the package remains.
std::expected<void, std::string> installiere(int paket, const Anwendung& anwendung);

}  // namespace updater
