#include "lesedienst/inhaltsverzeichnis.hpp"

#include <variant>

#include "format/verzeichnis.hpp"
#include "lesedienst/lies_bereich.hpp"
#include "lesedienst/sammellesen.hpp"

namespace lesedienst {
namespace {

// On a local file the local headers are read at open, in batches; elsewhere each waits for
// its entry's first use, since there every read is a round trip.
std::expected<rvformat::Verzeichnis, std::string> verzeichnis_von(const Datenquelle& quelle, std::uint64_t groesse) {
    if (std::holds_alternative<Datei>(quelle))
        return rvformat::lies_verzeichnis(leser_von(quelle), groesse, sammelleser_von(quelle));
    return rvformat::lies_verzeichnis(leser_von(quelle), groesse, false);
}

}  // namespace

std::expected<Projekt, std::string> lies_inhaltsverzeichnis(Datenquelle quelle, std::uint64_t groesse,
                                                            std::string name) {
    auto verzeichnis = verzeichnis_von(quelle, groesse);
    if (!verzeichnis) return std::unexpected(verzeichnis.error());

    Projekt projekt{std::move(name), std::move(quelle), groesse, {}, verzeichnis->zip64};
    projekt.eintraege.reserve(verzeichnis->eintraege.size());
    for (auto& e : verzeichnis->eintraege) {
        const std::uint64_t offset = e.offset.value_or(OFFSET_UNBEKANNT);
        auto [it, neu] = projekt.eintraege.try_emplace(std::move(e.name), e.kopf, e.groesse, offset);
        if (!neu) {
            // The later directory header of a repeated name wins.
            it->second.kopf = e.kopf;
            it->second.groesse = e.groesse;
            it->second.offset.store(offset, std::memory_order_relaxed);
        }
    }
    return projekt;
}

std::expected<std::uint64_t, std::string> lies_datenbeginn(const Datenquelle& quelle, std::string_view name,
                                                           std::uint64_t kopf, std::uint64_t groesse,
                                                           std::uint64_t container_groesse) {
    return rvformat::datenbeginn(leser_von(quelle), name, kopf, groesse, container_groesse);
}

std::expected<std::uint64_t, std::string> offset_von(const Projekt& projekt, std::string_view name,
                                                     const Eintrag& eintrag) {
    if (auto bekannt = eintrag.bekannter_offset()) return *bekannt;
    auto berechnet = lies_datenbeginn(projekt.quelle, name, eintrag.kopf, eintrag.groesse, projekt.groesse);
    if (!berechnet) return berechnet;
    std::uint64_t erwartet = OFFSET_UNBEKANNT;
    if (eintrag.offset.compare_exchange_strong(erwartet, *berechnet, std::memory_order_acq_rel))
        return *berechnet;
    return erwartet;  // another thread stored it first; its value counts
}

}  // namespace lesedienst
