#pragma once
// The embedded page over http: one asset per path, decoded, with its type.
#include <string_view>

#include "http/antwort.hpp"

namespace dienst {

// methode: the request's method; pfad: without query; richtlinie: the CSP for /index.html.
http::Antwort liefere_seite(std::string_view methode, std::string_view pfad, std::string_view richtlinie);

}  // namespace dienst
