#pragma once
// An unguessable path prefix for the reading endpoint of the window: "/" and 32 random
// bytes in base64url. Only the page learns it; never write it to a log.
#include <string>

namespace dienst {

std::string zufallspraefix();

}  // namespace dienst
