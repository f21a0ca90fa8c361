#pragma once
// The Range header of a request for an entry, and the caps on how much one answer carries.
#include <cstdint>
#include <optional>
#include <string_view>

namespace lesedienst {

// Caps on one answer, for answers whose body is held whole in memory: the rv scheme's, where
// the web view pulls the body without back-pressure. A shortened answer tells by its
// Content-Range what it carries, and the reader asks again for the rest.
struct Kappen {
    std::uint64_t ganz = UINT64_MAX;     // whole entry without Range
    std::uint64_t bereich = UINT64_MAX;  // bytes=a-b and bytes=-n
    std::uint64_t offen = UINT64_MAX;    // bytes=a- (the form media players stream with)
};

inline constexpr std::uint64_t GANZ_HOECHSTENS = 67108864;    // 64 MiB
inline constexpr std::uint64_t BEREICH_HOECHSTENS = 33554432; // 32 MiB
inline constexpr std::uint64_t OFFEN_HOECHSTENS = 4194304;    // 4 MiB

inline constexpr Kappen GEKAPPT{GANZ_HOECHSTENS, BEREICH_HOECHSTENS, OFFEN_HOECHSTENS};
// Streamed answers hold only the piece in flight, whatever their length.
inline constexpr Kappen UNGEKAPPT{};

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

// The bytes a Content-Range value of a 206 says its body carries ("bytes a-b/total"); nothing
// when the value names no such range.
std::optional<Bereich> bereich_aus_content_range(std::string_view content_range);

// The bytes of an entry of `groesse` bytes that a Range value asks for, shortened to the caps;
// only the first range of a list counts. Nothing when the value is not understood or cannot be
// satisfied (answered 416).
std::optional<Bereich> bereich_aus_range(std::string_view wert, std::uint64_t groesse, const Kappen& kappen);

}  // namespace lesedienst
