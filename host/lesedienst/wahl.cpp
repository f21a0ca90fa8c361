#include "lesedienst/wahl.hpp"

#include <utility>

#include "format/utf8.hpp"
#include "lesedienst/oeffne.hpp"

namespace lesedienst {

Wahlplatz GEWAEHLT;
Offenplatz GEOEFFNET;

namespace {

std::mutex argumente_sperre;
std::vector<std::string> ARGUMENTE;

std::uint64_t OEFFNUNGEN = 0;  // under GEOEFFNET.sperre

std::mutex beobachter_sperre;
std::function<void(const std::shared_ptr<const Offen>&)> BEOBACHTER;

// Without a selection the command line decides, afresh on every call: the first argument that
// is not an option. A text beginning with "rovena:" is a portal link.
std::optional<Wahl> wahl_aus_argumenten() {
    std::lock_guard lock(argumente_sperre);
    for (const auto& argument : ARGUMENTE) {
        std::string text = rvformat::als_text(argument);
        if (text.starts_with("-")) continue;
        if (text.starts_with("rovena:")) return Wahl{Wahl::Art::Link, std::move(text)};
        // The path keeps its bytes: a file name that is not UTF-8 must still open.
        return Wahl{Wahl::Art::Datei, argument};
    }
    return std::nullopt;
}

std::string kennung_von(const Wahl& w) {
    return w.art == Wahl::Art::Link ? w.wert : rvformat::als_text(w.wert);
}

std::optional<Wahl> aktuelle_wahl() {
    std::optional<Wahl> auswahl;
    {
        std::lock_guard lock(GEWAEHLT.sperre);
        auswahl = GEWAEHLT.wahl;
    }
    return auswahl ? auswahl : wahl_aus_argumenten();
}

void melde_oeffnung(const std::shared_ptr<const Offen>& offen) {
    std::function<void(const std::shared_ptr<const Offen>&)> beobachter;
    {
        std::lock_guard lock(beobachter_sperre);
        beobachter = BEOBACHTER;
    }
    if (beobachter) beobachter(offen);
}

}  // namespace

void setze_argumente(std::vector<std::string> argumente) {
    std::lock_guard lock(argumente_sperre);
    ARGUMENTE = std::move(argumente);
}

std::shared_ptr<const Offen> wahl() {
    std::shared_ptr<const Offen> neu;
    std::shared_ptr<const Offen> ersetzt;  // released outside the lock
    {
        std::lock_guard lock(GEOEFFNET.sperre);
        // Read under the slot's lock: a refused project's way back changes both together.
        const std::optional<Wahl> auswahl = aktuelle_wahl();
        if (!auswahl) return nullptr;
        std::string kennung = kennung_von(*auswahl);
        if (GEOEFFNET.offen && GEOEFFNET.offen->kennung == kennung) return GEOEFFNET.offen;

        auto ergebnis = auswahl->art == Wahl::Art::Link ? oeffne_link(auswahl->wert) : oeffne_datei(auswahl->wert);
        neu = std::make_shared<const Offen>(Offen{std::move(kennung), std::move(ergebnis), ++OEFFNUNGEN, *auswahl});
        ersetzt = std::exchange(GEOEFFNET.offen, neu);
        if (neu->ergebnis) GEOEFFNET.gezeigt = neu;
    }
    melde_oeffnung(neu);
    return neu;
}

void nimm_an(std::uint64_t oeffnung) {
    std::shared_ptr<const Offen> frei;  // released outside the lock
    std::lock_guard lock(GEOEFFNET.sperre);
    if (!GEOEFFNET.gezeigt || GEOEFFNET.gezeigt->oeffnung != oeffnung) return;
    frei = std::exchange(GEOEFFNET.angenommen, GEOEFFNET.gezeigt);
}

std::optional<Rueckfall> lehne_ab(std::uint64_t oeffnung) {
    std::shared_ptr<const Offen> frei, abgelehnt;  // released outside the lock
    std::lock_guard lock(GEOEFFNET.sperre);
    const std::shared_ptr<const Offen> gezeigt = GEOEFFNET.gezeigt;
    if (!gezeigt || gezeigt->oeffnung != oeffnung || gezeigt == GEOEFFNET.angenommen) return std::nullopt;
    Rueckfall rueckfall{GEOEFFNET.angenommen, false};
    if (GEOEFFNET.offen == gezeigt) {
        // Still the selected project: the one before is selected and open again, so that its
        // entries are read from it and a later look at the index finds what the page shows.
        // Without one the refused project stays selected; the page shows nothing of it.
        if (rueckfall.projekt) {
            std::lock_guard wahl_lock(GEWAEHLT.sperre);
            GEWAEHLT.wahl = rueckfall.projekt->wahl;
            frei = std::exchange(GEOEFFNET.offen, rueckfall.projekt);
        }
        rueckfall.titel = true;
    } else if (GEOEFFNET.offen && !GEOEFFNET.offen->ergebnis) {
        // A later selection failed to open and its title names the shown project.
        rueckfall.titel = true;
    }
    abgelehnt = std::exchange(GEOEFFNET.gezeigt, rueckfall.projekt);
    return rueckfall;
}

std::shared_ptr<const Offen> gezeigt() {
    std::lock_guard lock(GEOEFFNET.sperre);
    return GEOEFFNET.gezeigt;
}

std::optional<std::string> gewaehlte_kennung() {
    const std::optional<Wahl> auswahl = aktuelle_wahl();
    if (!auswahl) return std::nullopt;
    return kennung_von(*auswahl);
}

void bei_oeffnung(std::function<void(const std::shared_ptr<const Offen>&)> beobachter) {
    std::lock_guard lock(beobachter_sperre);
    BEOBACHTER = std::move(beobachter);
}

void waehle_datei(std::string pfad) {
    std::lock_guard lock(GEWAEHLT.sperre);
    GEWAEHLT.wahl = Wahl{Wahl::Art::Datei, std::move(pfad)};
}

void waehle_link(std::string text) {
    std::lock_guard lock(GEWAEHLT.sperre);
    GEWAEHLT.wahl = Wahl{Wahl::Art::Link, std::move(text)};
}

void vergiss_offen() {
    std::shared_ptr<const Offen> alt;
    {
        std::lock_guard lock(GEOEFFNET.sperre);
        alt = std::move(GEOEFFNET.offen);
        GEOEFFNET.offen.reset();
    }
    // `alt` goes here, outside the lock: closing the file need not hold up others.
}

}  // namespace lesedienst
