#pragma once
// Writing the head of an HTTP/1.1 answer.
#include <string>
#include <string_view>

#include "http/antwort.hpp"

namespace dienst {

std::string_view statustext(int status);

// Status line and header fields of the answer, ending with the empty line. Content-Length is
// the answer's own when it has one (a HEAD answer names the length of the body it leaves out),
// else the length of the body or of its stream; answers without a body by their status carry none.
// The fields every answer carries are added where the answer lacks them.
std::string antwortkopf(const http::Antwort& antwort, bool schliessen);

// Whether the answer's status allows a body at all.
bool hat_koerper(int status);

}  // namespace dienst
