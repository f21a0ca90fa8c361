#pragma once
// Records of the ZIP/ZIP64 layout as far as a project file uses them: signatures, field
// positions and the limits of the search. All integers are little-endian and unsigned.
#include <cstddef>
#include <cstdint>
#include <span>

namespace rvformat {

inline constexpr std::uint32_t SIG_ENDE = 0x06054b50;         // end of central directory
inline constexpr std::uint32_t SIG_ZIP64_ORTUNG = 0x07064b50; // ZIP64 locator
inline constexpr std::uint32_t SIG_ZIP64_ENDE = 0x06064b50;   // ZIP64 end of central directory
inline constexpr std::uint32_t SIG_VERZEICHNIS = 0x02014b50;  // central directory header
inline constexpr std::uint32_t SIG_LOKAL = 0x04034b50;        // local file header

inline constexpr std::uint64_t ENDE_GROESSE = 22;
inline constexpr std::uint64_t ORTUNG_GROESSE = 20;
inline constexpr std::uint64_t ZIP64_ENDE_GELESEN = 56;
inline constexpr std::uint64_t VERZEICHNISKOPF_GROESSE = 46;
inline constexpr std::uint64_t LOKALKOPF_GROESSE = 30;
inline constexpr std::uint16_t ZIP64_EXTRA_ID = 0x0001;
inline constexpr std::uint32_t ZIP64_PLATZHALTER = 0xFFFFFFFF;

// Room for the longest archive comment, the end record and a ZIP64 locator.
inline constexpr std::uint64_t SUCHFENSTER = 65536 + ENDE_GROESSE + ORTUNG_GROESSE;  // 65578
// A directory larger than this is refused rather than read into memory.
inline constexpr std::uint64_t VERZEICHNIS_HOECHSTENS = 268435456;  // 256 MiB

inline std::uint16_t le16(std::span<const std::byte> b, std::size_t pos) {
    return static_cast<std::uint16_t>(std::to_integer<std::uint16_t>(b[pos]) |
                                      std::to_integer<std::uint16_t>(b[pos + 1]) << 8);
}

inline std::uint32_t le32(std::span<const std::byte> b, std::size_t pos) {
    return static_cast<std::uint32_t>(le16(b, pos)) | static_cast<std::uint32_t>(le16(b, pos + 2)) << 16;
}

inline std::uint64_t le64(std::span<const std::byte> b, std::size_t pos) {
    return static_cast<std::uint64_t>(le32(b, pos)) | static_cast<std::uint64_t>(le32(b, pos + 4)) << 32;
}

}  // namespace rvformat
