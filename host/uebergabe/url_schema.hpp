#pragma once
// The scheme of a URL, the way URL parsers read it: letters, digits, "+", "-" and "." after a
// leading letter, up to the first ":", compared in lower case.
#include <optional>
#include <string>
#include <string_view>

namespace uebergabe {

// The scheme in lower case, or nothing when the text does not start with one.
std::optional<std::string> url_schema(std::string_view url);

// The URL as it is passed on: surrounding blanks and control characters removed and the
// scheme in lower case; the rest is kept as it is.
std::string url_normal(std::string_view url);

}  // namespace uebergabe
