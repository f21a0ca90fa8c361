#include "start/uebergabe_ereignis.hpp"

#include <atomic>
#include <thread>

#include "lesedienst/wahl.hpp"
#include "uebergabe/titel.hpp"
#include "uebergabe/uebergabe.hpp"

namespace start {

namespace {

// Counts hand-overs, so that a late title from the start's open does not overwrite the title
// of a file handed over since.
std::atomic<unsigned> UEBERGABEN{0};

// The window, once it exists; it lives as long as the process.
std::atomic<shell::Fenster*> FENSTER{nullptr};

std::string titel_fuer(const std::shared_ptr<const lesedienst::Offen>& gezeigt) {
    return gezeigt ? uebergabe::fenstertitel(gezeigt->ergebnis->name) : std::string(uebergabe::PRODUKT);
}

// Opens the selection on a thread of its own and titles the window with the project's name,
// unless another hand-over came meanwhile. Nothing for a failed open: the page shows why.
void titel_nach_oeffnen(shell::Fenster& fenster, unsigned stand) {
    std::thread([&fenster, stand] {
        std::string titel;
        {
            const auto offen = lesedienst::wahl();
            if (!offen || !offen->ergebnis) return;
            titel = uebergabe::fenstertitel(offen->ergebnis->name);
        }
        fenster.im_fensterthread([&fenster, stand, titel = std::move(titel)] {
            if (UEBERGABEN.load() == stand) fenster.setze_titel(titel);
        });
    }).detach();
}

}  // namespace

void bei_uebergabe(const std::vector<std::string>& urls, shell::Fenster* fenster) {
    const auto wahl = uebergabe::waehle_uebergabe(urls);
    if (!wahl) return;
    const unsigned stand = ++UEBERGABEN;
    // Forget first, so that the very file that is open now is read afresh.
    lesedienst::vergiss_offen();
    if (wahl->art == uebergabe::Uebergabe::Art::Link) {
        lesedienst::waehle_link(wahl->text);
    } else {
        lesedienst::waehle_datei(wahl->text);
        if (fenster) fenster->setze_titel(uebergabe::fenstertitel(wahl->name));
    }
    if (fenster) {
        fenster->fokussiere();
        fenster->werte_aus(std::string(OEFFNEN_SKRIPT));
        // A link's name is known only once the portal has answered; until then the title
        // would go on naming the project shown before.
        if (wahl->art == uebergabe::Uebergabe::Art::Link) titel_nach_oeffnen(*fenster, stand);
    }
}

void starte_titelthread(shell::Fenster& fenster) { titel_nach_oeffnen(fenster, UEBERGABEN.load()); }

void benenne_nach_fehlschlag(shell::Fenster& fenster) {
    FENSTER = &fenster;
    lesedienst::bei_oeffnung([&fenster](const std::shared_ptr<const lesedienst::Offen>& offen) {
        if (offen->ergebnis) return;
        std::string titel = titel_fuer(lesedienst::gezeigt());
        fenster.im_fensterthread([&fenster, kennung = offen->kennung, titel = std::move(titel)] {
            // A hand-over made since has named its own file.
            if (lesedienst::gewaehlte_kennung() == kennung) fenster.setze_titel(titel);
        });
    });
}

void benenne_nach_ablehnung(const lesedienst::Rueckfall& rueckfall) {
    shell::Fenster* fenster = FENSTER;
    if (fenster && rueckfall.titel) fenster->setze_titel(titel_fuer(rueckfall.projekt));
}

}  // namespace start
