/*
 * Reads one exchange file in two steps: the format is detected first, then the matching Leser
 * fills the shared Bestand record by record. The readers call back into imRahmen after each record
 * and into lasseAus for each one they drop.
 */
#include "einlesen.hpp"

#include "leser.hpp"

namespace rvimport {

std::expected<bool, std::string> imRahmen(const Bestand& b) {
    constexpr std::size_t OBJEKTE = 2'000'000;  // lines, manholes, inspections, films, measures
    constexpr std::size_t FESTSTELLUNGEN = 20'000'000;
    // Dropped records count too, so a file full of unusable ones also reaches the limit.
    std::size_t objekte = b.haltungen.size() + b.schaechte.size() + b.inspektionen.size() +
                          b.schachtinspektionen.size() + b.filme.size() + b.massnahmen.size() +
                          b.dokumente.size() + b.uebersprungen;
    if (objekte > OBJEKTE || b.feststellungen > FESTSTELLUNGEN)
        return std::unexpected("mehr als " + std::to_string(OBJEKTE) + " Datensätze oder " +
                               std::to_string(FESTSTELLUNGEN) + " Feststellungen – so groß ist keine Austauschdatei");
    return true;
}

// Keeps up to 1000 texts but counts every call, so memory stays bounded while imRahmen still sees
// the true number.
void lasseAus(Bestand& b, std::string grund) {
    constexpr std::size_t GRUENDE = 1000;
    if (b.hinweise.size() < GRUENDE) b.hinweise.push_back(std::move(grund));
    ++b.uebersprungen;
}

namespace {

Leser leserFuer(Format f, Bestand& b, const std::string& name) {
    switch (f) {
        case Format::Dwa: return dwaLeser(b, name);
        case Format::Isybau2006: return isybauLeser(b, ISYBAU_2006, name);
        case Format::Isybau2013: return isybauLeser(b, ISYBAU_2013, name);
        case Format::Isybau2017: break;
    }
    // Reached by Isybau2017, and gives the function a return value on all paths.
    return isybauLeser(b, ISYBAU_2017, name);
}

// The format is noted after a successful read. On an error the records already stored stay in b,
// so the caller must not go on using it as complete.
std::expected<Erkannt, std::string> fertig(std::expected<Wurzel, std::string> r, Erkannt e, Bestand& b) {
    if (!r) return std::unexpected(r.error());
    b.formate.push_back(formatName(e));
    return e;
}

}  // namespace

std::expected<Erkannt, std::string> liesEin(const std::filesystem::path& datei, Bestand& b) {
    auto e = erkenne(datei);
    if (!e) return e;
    Leser l = leserFuer(e->format, b, datei.filename().string());
    return fertig(liesDatei(datei, l.istSatz, l.satz), *e, b);
}

std::expected<Erkannt, std::string> liesEinSpeicher(std::string_view daten, std::string_view name, Bestand& b,
                                                   std::optional<Format> nur) {
    // With `nur` set the version stays empty and detection is skipped.
    Erkannt e{nur.value_or(Format::Dwa), ""};
    if (!nur) {
        auto erkannt = erkenneSpeicher(daten, name);
        if (!erkannt) return erkannt;
        e = *erkannt;
    }
    Leser l = leserFuer(e.format, b, std::string(name));
    return fertig(liesSpeicher(daten, name, l.istSatz, l.satz), e, b);
}

}  // namespace rvimport
