// P2: bediene answering 4 MiB ranges of a 1 GiB entry, against raw pread of the same bytes,
// and the peak memory while 64 such requests run at once.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "lesedienst/bediene.hpp"
#include "lesedienst/wahl.hpp"

namespace {

using Uhr = std::chrono::steady_clock;
constexpr std::uint64_t STUECK = 4 * 1048576;

long vm_kib(const char* feld) {
    std::ifstream f("/proc/self/status");
    std::string zeile;
    while (std::getline(f, zeile))
        if (zeile.rfind(feld, 0) == 0) return std::stol(zeile.substr(std::string(feld).size()));
    return -1;
}

std::string range(std::uint64_t a) { return "bytes=" + std::to_string(a) + "-" + std::to_string(a + STUECK - 1); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: bench-bereich CONTAINER\n");
        return 2;
    }
    const std::string pfad = argv[1];
    lesedienst::waehle_datei(pfad);
    const auto offen = lesedienst::wahl();
    if (!offen || !offen->ergebnis) {
        std::fprintf(stderr, "%s\n", offen ? offen->ergebnis.error().c_str() : "keine Wahl");
        return 1;
    }
    const auto& [name, eintrag] = *offen->ergebnis->eintraege.begin();
    const std::uint64_t G = eintrag.groesse;
    const std::uint64_t offset = *eintrag.bekannter_offset();
    const std::string adresse = "/e/" + name;  // plain ASCII name, no encoding needed

    const int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> puffer(STUECK);

    // Both ways take turns range by range, so that load from elsewhere on the machine hits them
    // alike; pread reads the range half the entry away, so that neither finds the other's bytes
    // still in the CPU cache. The best round of each counts.
    const std::uint64_t haelfte = (G / STUECK / 2) * STUECK;
    double best_bediene = 1e99, best_pread = 1e99;
    std::uint64_t pruef = 0;
    for (int runde = 0; runde < 6; ++runde) {  // the first round also warms the page cache
        double t_bediene = 0, t_pread = 0;
        for (std::uint64_t a = 0; a + STUECK <= G; a += STUECK) {
            auto t0 = Uhr::now();
            const auto antwort = lesedienst::bediene({"GET", adresse, {{"Range", range(a)}}}, lesedienst::Lieferung::Ganz);
            t_bediene += std::chrono::duration<double>(Uhr::now() - t0).count();
            if (antwort.status != 206 || antwort.koerper.size() != STUECK) return 1;
            pruef += static_cast<unsigned char>(antwort.koerper[STUECK / 2]);

            t0 = Uhr::now();
            std::size_t gelesen = 0;
            while (gelesen < STUECK) {
                const std::uint64_t b = (a + haelfte) % (G / STUECK * STUECK);
                const ssize_t n = ::pread(fd, puffer.data() + gelesen, STUECK - gelesen, static_cast<off_t>(offset + b + gelesen));
                if (n <= 0) return 1;
                gelesen += static_cast<std::size_t>(n);
            }
            t_pread += std::chrono::duration<double>(Uhr::now() - t0).count();
            pruef -= static_cast<unsigned char>(puffer[STUECK / 2]);
        }
        if (runde > 0) {
            best_bediene = std::min(best_bediene, t_bediene);
            best_pread = std::min(best_pread, t_pread);
        }
    }
    if (pruef != 0) {
        std::fprintf(stderr, "bediene lieferte andere Bytes als pread\n");
        return 1;
    }
    const double gib = static_cast<double>(G - G % STUECK) / (1 << 30);

    // 64 requests at once, each holding its answer until all have one.
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to the current size
    const long vorher = vm_kib("VmRSS:");
    constexpr int N = 64;
    std::latch alle(N);
    std::vector<std::thread> threads;
    for (int i = 0; i < N; ++i)
        threads.emplace_back([&, i] {
            const auto antwort = lesedienst::bediene({"GET", adresse, {{"Range", range(static_cast<std::uint64_t>(i) * 3 * STUECK % (G - STUECK))}}},
                                                         lesedienst::Lieferung::Ganz);
            if (antwort.koerper.size() != STUECK) std::exit(1);
            alle.arrive_and_wait();
        });
    for (auto& t : threads) t.join();
    const long spitze = vm_kib("VmHWM:");

    // Figures from a shared machine mean little without its load.
    if (std::FILE* last = std::fopen("/proc/loadavg", "r")) {
        char zeile[128] = {};
        if (std::fgets(zeile, sizeof zeile, last)) std::printf("Last der Maschine (loadavg): %s", zeile);
        std::fclose(last);
    }
    std::printf("P2 4-MiB-Bereiche eines Eintrags von %.2f GiB (%s)\n", static_cast<double>(G) / (1 << 30), pfad.c_str());
    std::printf("  bediene  %8.0f MB/s (beste von 5 Runden)\n", gib * 1073.741824 / best_bediene);
    std::printf("  pread    %8.0f MB/s (beste von 5 Runden, ein wiederverwendeter Puffer)\n", gib * 1073.741824 / best_pread);
    std::printf("  Verhältnis Durchsatz bediene/pread = %.2f (Ziel mindestens 0.90)\n", best_pread / best_bediene);
    std::printf("  64 gleichzeitige Anfragen: Spitze %.0f MiB über %.0f MiB Grundlast; 64 x 4 MiB = 256 MiB; Verhältnis %.2f\n",
                (spitze - vorher) / 1024.0, vorher / 1024.0, (spitze - vorher) / 1024.0 / 256.0);
    ::close(fd);
    return 0;
}
