#pragma once
// The run-event handler for hand-overs from the desktop, and the title thread of the start.
#include <string>
#include <string_view>
#include <vector>

#include "lesedienst/wahl.hpp"
#include "shell/shell.hpp"

namespace start {

// What the page is told when another project was selected; harmless before the page is ready.
inline constexpr std::string_view OEFFNEN_SKRIPT = "window.__rv && window.__rv.open('app')";

// A hand-over: forget the open project, select the winning link or file, title the window for
// a file (for a link once it has opened), bring it to the front and let the page open the new
// selection. A list without a link
// or local file changes nothing. Called on the main thread; `fenster` may be absent.
void bei_uebergabe(const std::vector<std::string>& urls, shell::Fenster* fenster);

// Opens the project named on the command line (if any) on its own thread and titles the window
// with its name. A hand-over that arrives meanwhile keeps its own title.
void starte_titelthread(shell::Fenster& fenster);

// From now on, when the current selection fails to open, the title goes back to the project the
// page still shows (or to the product name alone), instead of naming the file that failed.
// The same window is titled by `benenne_nach_ablehnung`.
void benenne_nach_fehlschlag(shell::Fenster& fenster);

// After the page refused a project: the title names the project shown again (or the product
// alone), unless a selection made since has its own title. Nothing before the window exists.
void benenne_nach_ablehnung(const lesedienst::Rueckfall& rueckfall);

}  // namespace start
