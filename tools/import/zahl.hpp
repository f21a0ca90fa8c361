// Numbers, clock positions and dates as exchange files write them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rvimport {

// "48,32", "2.5", " 300 " → the number; empty, "-" or anything else → nothing.
std::optional<double> zahl(std::string_view text);
// A clock position "01" … "12"; "00", empty or out of range → nothing.
std::optional<int> uhrzeit(std::string_view text);
// "07.04.2006" or "2006-04-07" → "2006-04-07"; anything else stays as written.
std::string isoDatum(std::string_view text);

}  // namespace rvimport
