/*
 * Finds an entry by name, resolves its data offset, then alternates reading and writing through
 * one reused buffer; the first failure ends the copy, and pieces already handed to the writer are
 * not taken back.
 */
#include "lesedienst/kopiere_eintrag.hpp"

#include <algorithm>
#include <vector>

#include "format/fehlertexte.hpp"
#include "lesedienst/inhaltsverzeichnis.hpp"
#include "lesedienst/lies_bereich.hpp"

namespace lesedienst {

std::expected<std::uint64_t, std::string> kopiere_eintrag(const Projekt& projekt, std::string_view name,
                                                          const Schreiber& schreiber) {
    const auto it = projekt.eintraege.find(std::string(name));
    if (it == projekt.eintraege.end()) return std::unexpected(rvformat::text_fehlt(name));
    const Eintrag& eintrag = it->second;
    const auto offset = offset_von(projekt, name, eintrag);
    if (!offset) return std::unexpected(offset.error());

    // An empty entry gets an empty buffer, skips the loop and returns 0 without a call to
    // schreiber.
    std::vector<std::byte> puffer(std::min(KOPIERSTUECK, eintrag.groesse));
    std::uint64_t fertig = 0;
    while (fertig < eintrag.groesse) {
        // The last piece is only the remainder: 20 MiB go out as 8, 8 and 4.
        const std::span<std::byte> stueck(puffer.data(), std::min(KOPIERSTUECK, eintrag.groesse - fertig));
        if (auto r = lies_bereich_in(projekt.quelle, *offset + fertig, stueck); !r) return std::unexpected(r.error());
        if (auto w = schreiber(stueck); !w) return std::unexpected("Schreiben fehlgeschlagen: " + w.error());
        fertig += stueck.size();
    }
    return fertig;
}

}  // namespace lesedienst
