// One update download as the window does it in download-only mode: check the manifest at
// RV_UPDATE_URL, download the package, verify its signature with the built-in key. Prints
// {"sekunden": download and verification, "rss_kib": the process's peak resident set}.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "update/updater.hpp"

int main() {
    const char* adresse = std::getenv("RV_UPDATE_URL");
    if (adresse == nullptr) {
        std::fprintf(stderr, "RV_UPDATE_URL fehlt\n");
        return 1;
    }
    const updater::Testbetrieb test{adresse, true, {}};
    const auto angebot = updater::rv_update_pruefen(test);
    if (!angebot || angebot->is_null()) {
        std::fprintf(stderr, "kein Update: %s\n", angebot ? "null" : angebot.error().c_str());
        return 1;
    }
    const auto anfang = std::chrono::steady_clock::now();
    const auto antwort = updater::rv_update_installieren(test);
    const std::chrono::duration<double> dauer = std::chrono::steady_clock::now() - anfang;
    if (!antwort) {
        std::fprintf(stderr, "%s\n", antwort.error().c_str());
        return 1;
    }
    rusage nutzung{};
    ::getrusage(RUSAGE_SELF, &nutzung);
    std::printf("{\"sekunden\": %.4f, \"rss_kib\": %ld, \"geladen\": %llu}\n", dauer.count(), nutzung.ru_maxrss,
                static_cast<unsigned long long>(antwort->at("geladen").get<std::uint64_t>()));
    return 0;
}
