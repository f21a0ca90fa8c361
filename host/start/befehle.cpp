/*
 * Turns a JSON message from the page into one command and the command's result back into JSON.
 * bearbeite_nachricht parses the message and wraps the reply callback, fuehre_befehl_aus picks the
 * command by name and passes that callback on, and huelle_von shapes the result that arrives in
 * it. Some commands answer before the call returns, others from a background task or once a dialog
 * has closed, so the wrapped callback holds its own copy of the page's reply function.
 */
#include "start/befehle.hpp"

#include <memory>

#include "update/updater.hpp"

namespace start {

namespace {

// Work and callback both move into the task, so it needs neither `werkzeuge` nor the caller's
// locals after this returns. The answer is given on whichever thread runs the task.
void im_hintergrund(const Werkzeuge& werkzeuge, std::function<Antwort()> arbeit, Antworte antworte) {
    werkzeuge.hintergrund([arbeit = std::move(arbeit), antworte = std::move(antworte)] { antworte(arbeit()); });
}

// The page's answer about a project the host opened: {"oeffnung": number from the index}.
std::expected<std::uint64_t, std::string> oeffnung_von(std::string_view befehl, const nlohmann::json& argumente) {
    const auto it = argumente.is_object() ? argumente.find("oeffnung") : argumente.end();
    // A parsed 7 is unsigned and passes. -1 is signed and refused, because the conversion below
    // would turn it into 18446744073709551615; 7.0 is a float and refused too.
    if (it == argumente.end() || !it->is_number_integer() || (!it->is_number_unsigned() && it->get<std::int64_t>() < 0)) {
        return std::unexpected("Ungültiger Aufruf von " + std::string(befehl) +
                               ": das Argument „oeffnung“ fehlt oder ist keine Zahl.");
    }
    return it->get<std::uint64_t>();
}

// A success without a value still carries its key, as `{"ok":null}`, so the page can tell it from
// an error.
std::string huelle_von(const Antwort& antwort) {
    nlohmann::json huelle;
    if (antwort) {
        huelle["ok"] = *antwort;
    } else {
        huelle["fehler"] = antwort.error();
    }
    // Texts from files and paths may hold invalid UTF-8; it must not end the answer.
    return huelle.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// fuehre_befehl_aus compares names itself and does not consult this list: a new command needs an
// entry here and a branch there.
const std::vector<std::string_view>& befehlsnamen() {
    static const std::vector<std::string_view> namen = {"rv_dokument_speichern", "rv_update_pruefen",
                                                        "rv_update_installieren", "rv_update_stand",
                                                        "rv_projekt_angenommen", "rv_projekt_abgelehnt",
                                                        "rv_bericht_speichern", "rv_bericht_drucken"};
    return namen;
}

bool fuehre_befehl_aus(std::string_view name, const nlohmann::json& argumente, const Werkzeuge& werkzeuge,
                       Antworte antworte) {
    if (name == "rv_dokument_speichern") {
        dokument::rv_dokument_speichern(argumente, werkzeuge.speicherordner, werkzeuge.umgebung,
                                        werkzeuge.speicherdialog, werkzeuge.hintergrund, std::move(antworte));
        return true;
    }
    if (name == "rv_bericht_speichern") {
        bericht::rv_bericht_speichern(argumente, werkzeuge.speicherordner, werkzeuge.umgebung, werkzeuge.speicherdialog,
                                      werkzeuge.drucke_pdf, werkzeuge.hintergrund, std::move(antworte));
        return true;
    }
    if (name == "rv_bericht_drucken") {
        // Calling an empty std::function would throw, so a window without a print dialog gets an
        // error answer instead.
        if (!werkzeuge.druckdialog) {
            antworte(std::unexpected(std::string("Drucken ist hier nicht möglich.")));
            return true;
        }
        // The null says only that the dialog has closed, not whether anything was printed.
        werkzeuge.druckdialog([antworte = std::move(antworte)] { antworte(nlohmann::json(nullptr)); });
        return true;
    }
    if (name == "rv_update_pruefen") {
        im_hintergrund(werkzeuge, [test = werkzeuge.update] { return updater::rv_update_pruefen(test); },
                       std::move(antworte));
        return true;
    }
    if (name == "rv_update_installieren") {
        im_hintergrund(werkzeuge, [test = werkzeuge.update] { return updater::rv_update_installieren(test); },
                       std::move(antworte));
        return true;
    }
    if (name == "rv_update_stand") {
        antworte(updater::rv_update_stand());
        return true;
    }
    if (name == "rv_projekt_angenommen" || name == "rv_projekt_abgelehnt") {
        const auto oeffnung = oeffnung_von(name, argumente);
        if (!oeffnung) {
            antworte(std::unexpected(oeffnung.error()));
            return true;
        }
        if (name == "rv_projekt_angenommen") {
            lesedienst::nimm_an(*oeffnung);
            antworte(nlohmann::json(nullptr));
            return true;
        }
        const auto rueckfall = lesedienst::lehne_ab(*oeffnung);
        // Runs before the answer goes out, and only when there is a project to go back to.
        if (rueckfall && werkzeuge.nach_ablehnung) werkzeuge.nach_ablehnung(*rueckfall);
        // Whether the host went back; false for a late answer about an open made obsolete since.
        antworte(nlohmann::json(rueckfall.has_value()));
        return true;
    }
    return false;
}

void bearbeite_nachricht(std::string_view nachricht, const Werkzeuge& werkzeuge,
                         std::function<void(std::string huelle)> antworte) {
    const auto gib_zurueck = [antworte](Antwort antwort) { antworte(huelle_von(antwort)); };
    const nlohmann::json aufruf = nlohmann::json::parse(nachricht, nullptr, false);
    // The order matters: `[]` on a const object requires the key to exist, so `contains` comes
    // first. Broken JSON arrives here as a discarded value, since parsing was told not to throw.
    if (aufruf.is_discarded() || !aufruf.is_object() || !aufruf.contains("befehl") || !aufruf["befehl"].is_string()) {
        gib_zurueck(std::unexpected(std::string("Ungültiger Befehlsaufruf.")));
        return;
    }
    const std::string name = aufruf["befehl"].get<std::string>();
    // A missing `argumente` becomes an empty object. Any other type passes through unchanged and
    // is left to the command; oeffnung_von, for one, refuses an array.
    const nlohmann::json argumente = aufruf.value("argumente", nlohmann::json::object());
    if (!fuehre_befehl_aus(name, argumente, werkzeuge, gib_zurueck)) {
        gib_zurueck(std::unexpected("Unbekannter Befehl: " + name));
    }
}

}  // namespace start
