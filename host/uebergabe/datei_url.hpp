#pragma once
// Local files travel between launches and from the desktop as file URLs; these turn such a
// URL into a path and back, and name the file for the title.
#include <optional>
#include <string>
#include <string_view>

namespace uebergabe {

// The path a file URL names, or nothing when the URL is not a local file: another scheme,
// a host other than empty or "localhost", no path, or a path that decodes to a NUL byte
// (which would silently cut the path short when the file is opened).
std::optional<std::string> pfad_aus_datei_url(std::string_view url);

// "file://" followed by the absolute path, every byte outside the unreserved characters
// and "/" percent-encoded.
std::string datei_url(std::string_view absoluter_pfad);

// The last component of a path as text (invalid UTF-8 replaced by U+FFFD), empty if there is none.
std::string anzeigename(std::string_view pfad);

}  // namespace uebergabe
