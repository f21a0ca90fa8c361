#pragma once
// The Range header of a request for an entry, and the caps on how much one answer carries.
#include <cstdint>
#include <optional>
#include <string_view>

namespace lesedienst {

inline constexpr std::uint64_t GANZ_HOECHSTENS = 67108864;    // whole entry without Range: 64 MiB
inline constexpr std::uint64_t BEREICH_HOECHSTENS = 33554432; // bytes=a-b and bytes=-n: 32 MiB
inline constexpr std::uint64_t OFFEN_HOECHSTENS = 4194304;    // bytes=a- (media streaming): 4 MiB

struct Bereich {
    std::uint64_t erstes = 0;
    std::uint64_t letztes = 0;  // inclusive
    std::uint64_t laenge() const { return letztes - erstes + 1; }
    bool operator==(const Bereich&) const = default;
};

// Decimal digits with an optional leading "+", without overflow; nothing otherwise.
std::optional<std::uint64_t> dezimalzahl(std::string_view s);

// The total length a Content-Range value names: the text after its last "/" (the whole value
// without one), trimmed, as a decimal number. Nothing for "*" and anything else.
std::optional<std::uint64_t> gesamtlaenge(std::string_view content_range);

// The bytes of an entry of `groesse` bytes that a Range value asks for, shortened to the caps;
// only the first range of a list counts. Nothing when the value is not understood or cannot be
// satisfied (answered 416).
std::optional<Bereich> bereich_aus_range(std::string_view wert, std::uint64_t groesse);

}  // namespace lesedienst
