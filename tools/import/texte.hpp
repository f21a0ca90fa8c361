// The observation in words when the file gives only codes: the main code's German name after
// EN 13508-2, its characterisations and quantities.
#pragma once

#include <string>

#include "modell.hpp"

namespace rvimport {

std::string feststellungsText(const Beobachtung& b);

}  // namespace rvimport
