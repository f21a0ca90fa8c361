#pragma once
// Copying a whole entry to a writer, piece by piece, without holding the entry in memory.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "lesedienst/projekt.hpp"

namespace lesedienst {

inline constexpr std::uint64_t KOPIERSTUECK = 8388608;  // 8 MiB

// Takes all of the bytes or fails with the system's error text alone (e.g. strerror(errno));
// kopiere_eintrag puts "Schreiben fehlgeschlagen: " in front.
using Schreiber = std::function<std::expected<void, std::string>(std::span<const std::byte>)>;

// Writes the whole entry, in pieces of at most 8 MiB and in order; returns the bytes written.
std::expected<std::uint64_t, std::string> kopiere_eintrag(const Projekt& projekt, std::string_view name,
                                                          const Schreiber& schreiber);

}  // namespace lesedienst
