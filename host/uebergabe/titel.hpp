#pragma once
// The window's title: the product name alone, or the project's name in front of it.
#include <string>
#include <string_view>

namespace uebergabe {

inline constexpr std::string_view PRODUKT = "Rovena Viewer";

// "{name} – Rovena Viewer" (an en dash with a blank on each side).
std::string fenstertitel(std::string_view name);

}  // namespace uebergabe
