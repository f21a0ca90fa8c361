// Packs a folder into a .rv3d container: stored entries, manifest.json first, then every
// file in byte-wise name order; the switches of the Auftrag inject faults for tests.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "eintrag.hpp"
#include "schalter.hpp"
#include "summen.hpp"

namespace rv3d {

struct Bericht {
    std::size_t eintraege = 0;  // directory headers written
    std::uint64_t bytes = 0;    // size of the finished file
    bool zip64 = false;
    std::vector<std::string> hinweise;
};

// Packs the folder `auftrag.ordner`.
std::expected<Bericht, std::string> packe(const Auftrag& auftrag);

// Packs the given entries (files anywhere, generated text) instead of a folder; `ordner` is not
// read. Every byte of a file is read twice, once for the digests and once for writing, and
// `gelesen` hears of each piece.
std::expected<Bericht, std::string> packeEintraege(const Auftrag& auftrag, std::vector<Eintrag> liste,
                                                   const Fortschritt& gelesen = {});

}  // namespace rv3d
