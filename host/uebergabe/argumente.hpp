#pragma once
// Command-line arguments of a launch, seen two ways. The desktop starts the viewer with URLs
// (the .desktop file's %U), a shell with paths.
#include <string>
#include <vector>

namespace uebergabe {

// For the first launch, whose arguments the reading service reads itself: local file URLs
// become their paths; everything else stays as it is.
std::vector<std::string> argumente_fuer_wahl(const std::vector<std::string>& argumente);

// For a later launch that hands its arguments to the running window: each argument that is
// not an option becomes a URL. "rovena:" and "file:" arguments are URLs already; any other
// is a path, relative to the launching process's folder `ordner`.
std::vector<std::string> als_urls(const std::vector<std::string>& argumente, const std::string& ordner);

}  // namespace uebergabe
