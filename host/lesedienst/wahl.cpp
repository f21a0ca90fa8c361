#include "lesedienst/wahl.hpp"

#include "format/utf8.hpp"
#include "lesedienst/oeffne.hpp"

namespace lesedienst {

Wahlplatz GEWAEHLT;
Offenplatz GEOEFFNET;

namespace {

std::mutex argumente_sperre;
std::vector<std::string> ARGUMENTE;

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

}  // namespace

void setze_argumente(std::vector<std::string> argumente) {
    std::lock_guard lock(argumente_sperre);
    ARGUMENTE = std::move(argumente);
}

std::shared_ptr<const Offen> wahl() {
    std::optional<Wahl> auswahl;
    {
        std::lock_guard lock(GEWAEHLT.sperre);
        auswahl = GEWAEHLT.wahl;
    }
    if (!auswahl) auswahl = wahl_aus_argumenten();
    if (!auswahl) return nullptr;

    std::string kennung = kennung_von(*auswahl);
    std::lock_guard lock(GEOEFFNET.sperre);
    if (GEOEFFNET.offen && GEOEFFNET.offen->kennung == kennung) return GEOEFFNET.offen;

    auto ergebnis = auswahl->art == Wahl::Art::Link ? oeffne_link(auswahl->wert) : oeffne_datei(auswahl->wert);
    GEOEFFNET.offen = std::make_shared<const Offen>(Offen{std::move(kennung), std::move(ergebnis)});
    return GEOEFFNET.offen;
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
