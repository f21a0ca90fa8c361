#pragma once
// The page's assets as the window serves them, with the content security policy on index.html.
#include <optional>
#include <string>
#include <string_view>

#include "shell/gtk/shell.hpp"

namespace start {

std::optional<shell::Seitenantwort> seite(std::string_view pfad, const std::string& richtlinie);

}  // namespace start
