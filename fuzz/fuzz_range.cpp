// Any Range value against any entry size, and any entry address: the answer's range must lie
// within the entry and the caps, names must come out as valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "format/utf8.hpp"
#include "lesedienst/adresse.hpp"
#include "lesedienst/bereich.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    if (groesse < 8) return 0;
    std::uint64_t G = 0;
    std::memcpy(&G, daten, 8);
    // small sizes matter most; the top bit picks the whole 64-bit range
    if (!(G >> 63)) G %= 1000;
    const std::string_view text(reinterpret_cast<const char*>(daten + 8), groesse - 8);

    // Capped and uncapped answers agree on whether and where a range begins; the capped one
    // ends within the caps, and never after the uncapped one.
    const auto gekappt = lesedienst::bereich_aus_range(text, G, lesedienst::GEKAPPT);
    const auto ungekappt = lesedienst::bereich_aus_range(text, G, lesedienst::UNGEKAPPT);
    if (gekappt.has_value() != ungekappt.has_value()) __builtin_trap();
    if (gekappt) {
        for (const auto& b : {*gekappt, *ungekappt})
            if (G == 0 || b.erstes > b.letztes || b.letztes > G - 1) __builtin_trap();
        if (gekappt->laenge() > lesedienst::BEREICH_HOECHSTENS) __builtin_trap();
        if (gekappt->erstes != ungekappt->erstes || gekappt->letztes > ungekappt->letztes) __builtin_trap();
    }
    const std::string name = lesedienst::entschluessle_name(text);
    if (!rvformat::ist_utf8(name)) __builtin_trap();
    (void)lesedienst::inhaltstyp(name);
    (void)lesedienst::nur_pfad(text);
    return 0;
}
