#pragma once
// Reading bytes of a container, from whatever source it has.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/verzeichnis.hpp"
#include "lesedienst/projekt.hpp"

namespace lesedienst {

inline constexpr std::string_view TEXT_LESEN_ABGESCHNITTEN = "Datei ist abgeschnitten (Download unvollständig?)";
inline constexpr std::string_view TEXT_DATEI_VERAENDERT =
    "Die Projektdatei wurde seit dem Öffnen verändert (überschrieben?). Bitte die Datei neu öffnen.";

// Exactly `laenge` bytes from `offset` on, or the error text. A length of 0 reads nothing.
std::expected<std::vector<std::byte>, std::string> lies_bereich(const Datenquelle& quelle, std::uint64_t offset,
                                                                std::uint64_t laenge);

// The same into a buffer of the caller's, filled completely.
std::expected<void, std::string> lies_bereich_in(const Datenquelle& quelle, std::uint64_t offset,
                                                 std::span<std::byte> ziel);

// The source as a reader for the container layout's indexing steps.
rvformat::Leser leser_von(const Datenquelle& quelle);

// `laenge` bytes from `offset` on, read in order piece after piece: each call fills its piece
// with the next bytes. From a file each piece is one read; from the portal the whole range is
// one request whose answer is taken as it arrives. The source must outlive the reader.
using Folgeleser = std::function<std::expected<void, std::string>(std::span<std::byte> ziel)>;
Folgeleser folgeleser(const Datenquelle& quelle, std::uint64_t offset, std::uint64_t laenge);

}  // namespace lesedienst
