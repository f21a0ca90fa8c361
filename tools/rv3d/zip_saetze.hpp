// The ZIP/ZIP64 records the packer writes, built as bytes (no I/O here).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "format/layout.hpp"

namespace rv3d {

inline constexpr std::uint32_t VOLL32 = 0xFFFFFFFFu;
inline constexpr std::uint16_t VOLL16 = 0xFFFFu;

// The record signatures are the reader's: one definition of the layout for both sides.
using rvformat::SIG_ENDE;
using rvformat::SIG_LOKAL;
using rvformat::SIG_VERZEICHNIS;
using rvformat::SIG_ZIP64_ENDE;
using rvformat::SIG_ZIP64_ORTUNG;

// Header ID of the padding block that --extra-abweichend puts into a local header only.
inline constexpr std::uint16_t FUELL_ID = 0x5652;

// One entry as both headers describe it.
struct Kopf {
    std::string name;
    std::uint16_t methode = 0;        // 0 stored, 8 deflated
    std::uint32_t crc = 0;
    std::uint64_t gepackt = 0;        // compressed size
    std::uint64_t groesse = 0;        // uncompressed size
    std::uint64_t lokalOffset = 0;
    std::uint16_t dosZeit = 0;
    std::uint16_t dosDatum = 0;
    bool zip64 = false;               // write ZIP64 fields even where the values fit
    bool lokalZip64 = false;          // local header carries both sizes in a ZIP64 block
    std::uint16_t lokalFuellung = 0;  // extra bytes of padding in the local header only
    bool signaturKaputt = false;      // applies to whichever header is being built
};

// Whether the local header must carry the sizes in a ZIP64 block.
bool brauchtLokalZip64(const Kopf& k);

std::string lokalerKopf(const Kopf& k);
std::string zentralerKopf(const Kopf& k);

std::string zip64Ende(std::uint64_t anzahl, std::uint64_t groesse, std::uint64_t offset);
std::string zip64Locator(std::uint64_t offsetZip64Ende);
std::string ende(std::uint16_t anzahl, std::uint32_t groesse, std::uint32_t offset,
                 std::string_view kommentar);

// MS-DOS time and date of a Unix time in local time (1980 is the earliest DOS can hold).
std::pair<std::uint16_t, std::uint16_t> dosZeitDatum(long long unixZeit);

}  // namespace rv3d
