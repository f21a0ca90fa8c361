// Any bytes as a project file: indexing must end in a table or a refusal text, never in a
// crash, a leak or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "format/utf8.hpp"
#include "format/verzeichnis.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const rvformat::Leser lies = [&](std::uint64_t offset, std::span<std::byte> ziel) -> std::expected<void, std::string> {
        if (offset > groesse || ziel.size() > groesse - offset) return std::unexpected("Datei ist abgeschnitten");
        if (!ziel.empty()) std::memcpy(ziel.data(), daten + offset, ziel.size());
        return {};
    };
    for (const bool koepfe : {true, false}) {
        const auto v = rvformat::lies_verzeichnis(lies, groesse, koepfe);
        if (!v) {
            if (v.error().empty()) __builtin_trap();
            continue;
        }
        for (const auto& e : v->eintraege) {
            if (!rvformat::ist_utf8(e.name)) __builtin_trap();
            if (groesse < 30 || e.kopf > groesse - 30) __builtin_trap();  // checked at open
            const auto d = rvformat::datenbeginn(lies, e.name, e.kopf, e.groesse, groesse);
            if (koepfe && (!d || *d != e.offset)) __builtin_trap();  // the same answer twice
            if (d && (*d > groesse || e.groesse > groesse - *d)) __builtin_trap();
        }
    }
    return 0;
}
