#pragma once
// Indexing a container into a Projekt, and finding an entry's data.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "lesedienst/projekt.hpp"

namespace lesedienst {

// Indexes a container of `groesse` bytes. For a local file every local header is read now, so
// a damaged entry refuses the whole file at open.
std::expected<Projekt, std::string> lies_inhaltsverzeichnis(Datenquelle quelle, std::uint64_t groesse,
                                                            std::string name);

// Where the data of the entry with local header `kopf` begins, checked against the container size.
std::expected<std::uint64_t, std::string> lies_datenbeginn(const Datenquelle& quelle, std::string_view name,
                                                           std::uint64_t kopf, std::uint64_t groesse,
                                                           std::uint64_t container_groesse);

// The entry's data offset: known already, or computed now and stored once. A failure leaves it
// unknown, so the next use tries again.
std::expected<std::uint64_t, std::string> offset_von(const Projekt& projekt, std::string_view name,
                                                     const Eintrag& eintrag);

}  // namespace lesedienst
