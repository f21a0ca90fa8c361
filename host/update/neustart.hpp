#pragma once
// Restarting into the installed update.
#include <expected>
#include <filesystem>
#include <string>

namespace updater {

// Replaces this process by `programm`, started with the arguments and environment this
// process got, so the open project opens again. Returns only when that fails.
std::expected<void, std::string> starte_neu(const std::filesystem::path& programm);

}  // namespace updater
