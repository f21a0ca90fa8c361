// Packs a folder into a .rv3d container: stored entries, manifest.json first, then every
// file in byte-wise name order; the switches of the Auftrag inject faults for tests.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "schalter.hpp"

namespace rv3d {

struct Bericht {
    std::size_t eintraege = 0;  // directory headers written
    std::uint64_t bytes = 0;    // size of the finished file
    bool zip64 = false;
    std::vector<std::string> hinweise;
};

std::expected<Bericht, std::string> packe(const Auftrag& auftrag);

}  // namespace rv3d
