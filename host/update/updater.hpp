#pragma once
// The update commands. This build has no update source yet: checking and installing answer
// that updates are not available, and the progress counters stay at 0.
#include <atomic>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace updater {

// Bytes of the update package received so far, and its announced total (0 when unknown).
extern std::atomic<std::uint64_t> GELADEN;
extern std::atomic<std::uint64_t> GESAMT;

inline constexpr std::string_view TEXT_NICHT_VERFUEGBAR = "Updates sind in dieser Programmversion nicht verfügbar.";

// Blocking; run off the window's thread.
std::expected<nlohmann::json, std::string> rv_update_pruefen();
std::expected<nlohmann::json, std::string> rv_update_installieren();

// {"geladen": GELADEN, "gesamt": GESAMT}, at once.
nlohmann::json rv_update_stand();

}  // namespace updater
