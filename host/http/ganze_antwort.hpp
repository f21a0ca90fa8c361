#pragma once
// Answers for a receiver that takes a body only whole and cannot itself report a failure: the
// window's schemes, which hand one finished answer to the web view.
#include "http/antwort.hpp"

namespace http {

// The answer to hand over: `antwort` with a streamed body read into its held body, or, when the
// request found no memory for its answer or reading the body finds none, `kein_speicher`: a
// whole answer made at start, which sending needs no memory for. A body that cannot be read
// turns `antwort` into the error answer {"fehler": reason} with status 500. Never throws.
const Antwort& als_ganze(Antwort& antwort, const Antwort& kein_speicher) noexcept;

}  // namespace http
