#pragma once
// Addresses carry names and paths percent-encoded; both the endpoint and the desktop
// hand-over decode them the same way.
#include <string>
#include <string_view>

namespace rvformat {

// %XX sequences become the bytes they name; a "%" without two hex digits and a "+" stay as
// they are. The result is bytes, not yet text.
std::string prozent_dekodiert(std::string_view kodiert);

}  // namespace rvformat
