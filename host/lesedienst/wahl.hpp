#pragma once
// Which project is selected and which one is open. One open project per process, shared by
// reference counting between the slot and the requests still reading from it.
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lesedienst/projekt.hpp"

namespace lesedienst {

struct Wahl {
    enum class Art { Datei, Link };
    Art art = Art::Datei;
    std::string wert;  // Datei: the path as the system gave it (bytes); Link: the link text
};

// An opened selection, created once and never changed.
struct Offen {
    std::string kennung;                          // path or link as text; the page compares it
    std::expected<Projekt, std::string> ergebnis; // the project, or why it could not be opened
};

struct Wahlplatz {
    std::mutex sperre;
    std::optional<Wahl> wahl;
};

struct Offenplatz {
    std::mutex sperre;  // held for the whole open, so concurrent callers wait and share its result
    std::shared_ptr<const Offen> offen;
    // The last selection that opened without error. A failed open leaves the page showing the
    // project it had, so that project's entries stay readable until another one opens; it
    // survives `vergiss_offen`.
    std::shared_ptr<const Offen> gezeigt;
};

// The selection slot: held only to copy or replace the selection.
extern Wahlplatz GEWAEHLT;
// The open-project slot. Never locked together with GEWAEHLT.
extern Offenplatz GEOEFFNET;

// The process's command-line arguments after the program path; the window and the headless
// server hand them over at start, before the first `wahl`.
void setze_argumente(std::vector<std::string> argumente);

// The open project for the current selection, opened first if needed; nullptr when nothing is
// selected. A failed open is kept like a successful one until the selection changes.
std::shared_ptr<const Offen> wahl();

void waehle_datei(std::string pfad);
void waehle_link(std::string text);

// Empties the open-project slot; requests holding the old project finish with it. The shown
// project stays.
void vergiss_offen();

// The last project that opened without error, or nullptr.
std::shared_ptr<const Offen> gezeigt();

// The identification of the current selection (slot, else command line), or nothing.
std::optional<std::string> gewaehlte_kennung();

// Called after every open that `wahl` makes, on the opening thread, outside the locks. One
// observer; a later call replaces it.
void bei_oeffnung(std::function<void(const std::shared_ptr<const Offen>&)> beobachter);

}  // namespace lesedienst
