/*
 * Saves the page's report as a PDF in two stages: the printer fills a temporary sibling of the
 * target, then a background task hands it to uebernimm, which gives it the target's name. The
 * target comes straight from the plan or from the save dialog, and both ways meet in drucke_nach.
 * The steps are chained callbacks, and antworte is moved along the chain, so whichever step ends
 * the work also gives the answer.
 */
#include "bericht/speichern.hpp"

#include <unistd.h>

#include <exception>

#include "bericht/uebernimm.hpp"
#include "dokument/kopiere.hpp"
#include "format/utf8.hpp"

namespace bericht {

namespace {

void drucke_nach(std::filesystem::path ziel, const DruckeAlsPdf& drucke, const dokument::Hintergrund& hintergrund,
                 Antworte antworte) {
    std::filesystem::path teil = dokument::teil_pfad(ziel);
    // teil is copied into the callback because drucke takes it by reference in the same call;
    // moving it would hand the printer a moved-from path.
    drucke(teil, [teil, ziel = std::move(ziel), hintergrund, antworte = std::move(antworte)](
                     std::expected<void, std::string> gedruckt) mutable {
        if (!gedruckt) {
            ::unlink(teil.c_str());
            antworte(std::unexpected(gedruckt.error()));
            return;
        }
        // Flushing a large PDF to the disk may take a moment: not on the window's thread.
        hintergrund([teil = std::move(teil), ziel = std::move(ziel), antworte = std::move(antworte)] {
            Antwort antwort;
            // An exception becomes an error text here; otherwise it would leave the task with the
            // page still waiting.
            try {
                const auto fertig = uebernimm(teil, ziel);
                if (fertig) {
                    antwort = nlohmann::json(rvformat::als_text(ziel.native()));
                } else {
                    antwort = std::unexpected(fertig.error());
                }
            } catch (const std::exception& fehler) {
                antwort = std::unexpected(std::string("Speichern abgebrochen: ") + fehler.what());
            }
            // Outside the try, so that an exception from the answer itself does not lead to a
            // second one.
            antworte(std::move(antwort));
        });
    });
}

}  // namespace

void rv_bericht_speichern(const nlohmann::json& argumente, const std::optional<std::filesystem::path>& testordner,
                          const dokument::Umgebung& umgebung, const dokument::ZeigeSpeicherdialog& zeige_dialog,
                          const DruckeAlsPdf& drucke, const dokument::Hintergrund& hintergrund, Antworte antworte) {
    // Arguments that are not an object take end() and so meet the same refusal as a missing name.
    const auto stelle = argumente.is_object() ? argumente.find("name") : argumente.end();
    if (stelle == argumente.end() || !stelle->is_string()) {
        antworte(std::unexpected(
            std::string("Ungültiger Aufruf von rv_bericht_speichern: das Argument „name“ fehlt oder ist kein Text.")));
        return;
    }
    auto plan = dokument::plane_speichern(stelle->get<std::string>(), testordner, umgebung);
    if (auto* ziel = std::get_if<std::filesystem::path>(&plan)) {
        drucke_nach(std::move(*ziel), drucke, hintergrund, std::move(antworte));
        return;
    }
    // The dialog may answer after this function has returned, so drucke and hintergrund are
    // captured by copy.
    zeige_dialog(std::get<dokument::Dialogvorgabe>(plan),
                 [drucke, hintergrund, antworte = std::move(antworte)](std::optional<std::filesystem::path> gewaehlt) mutable {
                     if (!gewaehlt) {
                         antworte(nlohmann::json(nullptr));
                         return;
                     }
                     drucke_nach(std::move(*gewaehlt), drucke, hintergrund, std::move(antworte));
                 });
}

}  // namespace bericht
