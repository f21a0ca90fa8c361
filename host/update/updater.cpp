#include "update/updater.hpp"

namespace updater {

std::atomic<std::uint64_t> GELADEN{0};
std::atomic<std::uint64_t> GESAMT{0};

std::expected<nlohmann::json, std::string> rv_update_pruefen() {
    return std::unexpected(std::string(TEXT_NICHT_VERFUEGBAR));
}

std::expected<nlohmann::json, std::string> rv_update_installieren() {
    return std::unexpected(std::string(TEXT_NICHT_VERFUEGBAR));
}

nlohmann::json rv_update_stand() {
    return {{"geladen", GELADEN.load()}, {"gesamt", GESAMT.load()}};
}

}  // namespace updater
