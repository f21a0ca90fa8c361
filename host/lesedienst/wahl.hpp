#pragma once
// Which project is selected and which one is open. One open project per process, shared by
// reference counting between the slot and the requests still reading from it.
#include <cstdint>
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
    // Counts the opens of this process: the page names the open it accepted or refused by it,
    // so a late answer about an earlier open of the same file is told apart.
    std::uint64_t oeffnung = 0;
    Wahl wahl;  // what was opened, to select it again when the page goes back to it
};

struct Wahlplatz {
    std::mutex sperre;
    std::optional<Wahl> wahl;
};

struct Offenplatz {
    std::mutex sperre;  // held for the whole open, so concurrent callers wait and share its result
    std::shared_ptr<const Offen> offen;
    // The last selection that opened without error and that the page did not refuse. A failed open leaves the page showing the
    // project it had, so that project's entries stay readable until another one opens; it
    // survives `vergiss_offen`.
    std::shared_ptr<const Offen> gezeigt;
    // The last project the page accepted. Until the page accepts `gezeigt` too, this one is
    // held, so that it can come back when the page refuses the new one.
    std::shared_ptr<const Offen> angenommen;
};

// The selection slot: held only to copy or replace the selection.
extern Wahlplatz GEWAEHLT;
// The open-project slot. GEWAEHLT may be taken while it is held, never the other way round.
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

// The page accepted the project of open number `oeffnung`: the one held for going back is
// released. An answer about another open than the shown one changes nothing.
void nimm_an(std::uint64_t oeffnung);

// What the window shows after the page refused a project.
struct Rueckfall {
    // The project that is shown again (nullptr: none, the page is empty).
    std::shared_ptr<const Offen> projekt;
    // Whether the window's title is to name it: not when another selection has been made since,
    // which has its own title.
    bool titel = false;
};

// The page refused the project of open number `oeffnung`, which it cannot show: the project it
// accepted before becomes the shown one again, and the open and selected one as well while the
// refused one is still selected. Nothing when `oeffnung` is not the shown project, or the page
// had accepted it (a late answer about an earlier open).
std::optional<Rueckfall> lehne_ab(std::uint64_t oeffnung);

// Called after every open that `wahl` makes, on the opening thread, outside the locks. One
// observer; a later call replaces it.
void bei_oeffnung(std::function<void(const std::shared_ptr<const Offen>&)> beobachter);

}  // namespace lesedienst
