/*
 * Carries out the page's save command: it checks the two arguments, lets plane_speichern choose
 * between a fixed target and the dialog, and hands the copying to the background runner. Each
 * branch either answers at once or moves antworte on to the next step, which keeps it to one
 * answer per command. A cancelled dialog counts as success with null, not as an error.
 */
#include "dokument/speichern.hpp"

#include <exception>
#include <memory>

#include "dokument/kopiere.hpp"
#include "format/utf8.hpp"

namespace dokument {

namespace {

std::expected<std::string, std::string> text_argument(const nlohmann::json& argumente, const char* name) {
    const auto stelle = argumente.find(name);
    if (stelle == argumente.end() || !stelle->is_string()) {
        return std::unexpected(std::string("Ungültiger Aufruf von rv_dokument_speichern: das Argument „") + name +
                               "“ fehlt oder ist kein Text.");
    }
    return stelle->get<std::string>();
}

void kopiere_im_hintergrund(std::string eintrag, std::filesystem::path ziel, const Hintergrund& hintergrund,
                            Antworte antworte) {
    // The closure owns the entry name, the path and the callback, because the calling function may
    // have returned before the worker runs it.
    hintergrund([eintrag = std::move(eintrag), ziel = std::move(ziel), antworte = std::move(antworte)] {
        Antwort antwort;
        try {
            const auto kopiert = kopiere(eintrag, ziel);
            if (kopiert) {
                // A native path may hold bytes that are not UTF-8, and nlohmann::json throws on
                // those when it is serialised with its default settings.
                antwort = nlohmann::json(rvformat::als_text(ziel.native()));
            } else {
                antwort = std::unexpected(kopiert.error());
            }
        } catch (const std::exception& fehler) {
            // Nothing may cross the worker's edge: an unexpected failure (out of memory) is
            // answered like any other.
            antwort = std::unexpected(std::string("Speichern abgebrochen: ") + fehler.what());
        }
        // Stands outside the try block, so an exception from the callback itself is not caught
        // here and answered a second time.
        antworte(std::move(antwort));
    });
}

}  // namespace

void rv_dokument_speichern(const nlohmann::json& argumente, const std::optional<std::filesystem::path>& testordner,
                           const Umgebung& umgebung,
                           const ZeigeSpeicherdialog& zeige_dialog, const Hintergrund& hintergrund, Antworte antworte) {
    if (!argumente.is_object()) {
        antworte(std::unexpected(std::string("Ungültiger Aufruf von rv_dokument_speichern: Argumente fehlen.")));
        return;
    }
    auto eintrag = text_argument(argumente, "eintrag");
    auto name = text_argument(argumente, "name");
    if (!eintrag || !name) {
        // When both arguments are bad, the message about "eintrag" is the one reported.
        antworte(std::unexpected(!eintrag ? eintrag.error() : name.error()));
        return;
    }
    auto plan = plane_speichern(*name, testordner, umgebung);
    if (auto* ziel = std::get_if<std::filesystem::path>(&plan)) {
        kopiere_im_hintergrund(std::move(*eintrag), std::move(*ziel), hintergrund, std::move(antworte));
        return;
    }
    // The dialog calls back later, so the callback takes its own copy of hintergrund instead of
    // keeping the reference. It is mutable because it moves its captures out, which means it can
    // do its work only once.
    zeige_dialog(std::get<Dialogvorgabe>(plan),
                 [eintrag = std::move(*eintrag), hintergrund, antworte = std::move(antworte)](
                     std::optional<std::filesystem::path> gewaehlt) mutable {
                     if (!gewaehlt) {
                         antworte(nlohmann::json(nullptr));
                         return;
                     }
                     kopiere_im_hintergrund(std::move(eintrag), std::move(*gewaehlt), hintergrund, std::move(antworte));
                 });
}

}  // namespace dokument
