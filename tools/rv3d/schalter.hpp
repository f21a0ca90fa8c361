// The command line of rv3d-packen: folder, target and the switches that inject faults.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rv3d {

inline constexpr std::uint64_t STANDARD_BLOCK = 8388608;

struct BlockFehler {
    std::string name;
    std::uint64_t block = 0;  // 1-based
};

struct Loch {
    std::string name;
    std::uint64_t groesse = 0;  // bytes of zeros
};

// What one run is asked to do. Sets name entries; an entry may be named by several switches.
struct Auftrag {
    std::filesystem::path ordner;
    std::filesystem::path ziel;
    bool zip64 = false;
    std::set<std::string> deflate;
    std::set<std::string> kopfKaputt;
    std::set<std::string> extraAbweichend;
    std::set<std::string> doppelt;
    std::vector<std::string> zuLang;  // in the order given: these go last
    std::set<std::string> ohne;
    std::set<std::string> digestGross;
    std::set<std::string> groesseFalsch;
    std::vector<BlockFehler> blockKaputt;
    std::vector<Loch> sparse;
    std::uint32_t kommentar = 0;
    std::uint64_t anhang = 0;
    std::uint64_t abschneiden = 0;
    std::uint64_t verzeichnisVersetzt = 0;
    bool verzeichnisKaputt = false;
    bool zip64Kaputt = false;
    std::string format = "rv3d";
    std::optional<std::string> formatVersion = std::string("0.3");  // empty optional: key left out
    bool formatVersionZahl = false;  // given on the command line as a JSON number: written as one
    std::uint64_t blockGroesse = STANDARD_BLOCK;
};

inline constexpr std::string_view AUFRUF =
    "Aufruf: rv3d-packen ORDNER ZIEL.rv3d [SCHALTER …]\n"
    "Packt den Projektordner ORDNER (mit project.json) in die Projektdatei ZIEL.rv3d: jede Datei\n"
    "unkomprimiert, dazu manifest.json mit Größe und SHA-256 jeder Datei (in Blöcken zu 8 MiB).\n"
    "\n"
    "  --zip64          immer ZIP64 schreiben\n"
    "  --help           diese Hilfe zeigen\n"
    "  --version        die Fassung zeigen\n"
    "\n"
    "Schalter für absichtlich beschädigte Dateien (Tests, siehe tools/rv3d/README.md):\n"
    "  [--deflate NAME] [--kopf-kaputt NAME] [--extra-abweichend NAME] [--kommentar N]\n"
    "  [--anhang N] [--doppelt NAME] [--abschneiden N] [--verzeichnis-versetzt N]\n"
    "  [--verzeichnis-kaputt] [--zip64-kaputt] [--zu-lang NAME] [--ohne NAME] [--format TEXT]\n"
    "  [--format-version TEXT] [--ohne-format-version] [--digest-gross NAME]\n"
    "  [--block-kaputt NAME:K] [--groesse-falsch NAME] [--sparse NAME:GIB] [--block-groesse N]\n";

std::expected<Auftrag, std::string> leseSchalter(std::span<const std::string_view> argumente);

}  // namespace rv3d
