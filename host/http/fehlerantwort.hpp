#pragma once
// The one error answer of the host: {"fehler": text}, shown to the user as it is.
#include <string_view>

#include "http/antwort.hpp"

namespace http {

// The status, the given header fields, Content-Type "application/json", Cache-Control
// "no-store" unless given otherwise, and the body {"fehler": text} as compact JSON (bytes of
// the text that are not UTF-8 replaced by U+FFFD).
Antwort fehlerantwort(int status, std::string_view text, Kopfzeilen kopfzeilen = {});

}  // namespace http
