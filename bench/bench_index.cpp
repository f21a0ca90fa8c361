// P1: indexing a container of 100,000 entries, against libzip on the same file (zip_open and
// zip_stat_index of every entry), and the bytes the index reads against what it needs:
// the tail, the central directory and 30 bytes per local header (these in batches).
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

#include "format/layout.hpp"
#include "format/verzeichnis.hpp"
#include "lesedienst/lies_bereich.hpp"
#include "lesedienst/oeffne.hpp"
#include "lesedienst/sammellesen.hpp"

namespace {

using Uhr = std::chrono::steady_clock;

template <class F>
double ms(F f) {
    const auto t0 = Uhr::now();
    f();
    return std::chrono::duration<double, std::milli>(Uhr::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: bench-index CONTAINER\n");
        return 2;
    }
    const std::string pfad = argv[1];
    std::size_t eintraege = 0;

    // Both sides in turn, so that load from elsewhere on the machine hits them alike.
    std::vector<double> eigen_zeiten, libzip_zeiten;
    for (int lauf = 0; lauf < 9; ++lauf) {
        eigen_zeiten.push_back(ms([&] {
            auto p = lesedienst::oeffne_datei(pfad);
            if (!p) {
                std::fprintf(stderr, "%s\n", p.error().c_str());
                std::exit(1);
            }
            eintraege = p->eintraege.size();
        }));
        libzip_zeiten.push_back(ms([&] {
            int fehler = 0;
            zip_t* z = zip_open(pfad.c_str(), ZIP_RDONLY, &fehler);
            if (!z) std::exit(1);
            const zip_int64_t n = zip_get_num_entries(z, 0);
            zip_stat_t st;
            std::uint64_t summe = 0;
            for (zip_int64_t i = 0; i < n; ++i)
                if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) == 0) summe += st.size;
            zip_discard(z);
            if (summe == 0) std::exit(1);
        }));
    }
    const double eigen = median(eigen_zeiten);
    const double libzip = median(libzip_zeiten);

    // The bytes read, counted at the reader the index uses.
    const int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    ::fstat(fd, &st);
    const lesedienst::Datenquelle quelle = lesedienst::Datei{std::make_shared<const lesedienst::Dateihandle>(fd)};
    std::uint64_t gelesen = 0;
    std::uint64_t lesungen = 0;
    const rvformat::Leser zaehlend = [&](std::uint64_t offset, std::span<std::byte> ziel) {
        gelesen += ziel.size();
        ++lesungen;
        return lesedienst::lies_bereich_in(quelle, offset, ziel);
    };
    // the local headers as the host reads them: in batches
    const rvformat::Sammelleser sammler = lesedienst::sammelleser_von(quelle);
    const rvformat::Sammelleser zaehlender_sammler = [&](std::span<rvformat::Lesung> stuecke) {
        for (const auto& s : stuecke) gelesen += s.ziel.size();
        lesungen += stuecke.size();
        sammler(stuecke);
    };
    const auto v = rvformat::lies_verzeichnis(zaehlend, static_cast<std::uint64_t>(st.st_size), zaehlender_sammler);
    if (!v) return 1;
    // what is needed: tail window, directory (its size from the end record), 30 per entry
    std::uint64_t verzeichnis = 0;
    {
        std::vector<std::byte> ende(22);
        lesedienst::lies_bereich_in(quelle, static_cast<std::uint64_t>(st.st_size) - 22, ende).value();
        verzeichnis = rvformat::le32(ende, 12);
    }
    const std::uint64_t schwanz = std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), rvformat::SUCHFENSTER);
    // the ZIP64 end record (56 bytes) is read when a locator is there
    const std::uint64_t zip64 = v->zip64 ? 56 : 0;
    const std::uint64_t soll = schwanz + zip64 + verzeichnis + 30 * v->eintraege.size();

    // Figures from a shared machine mean little without its load.
    if (std::FILE* last = std::fopen("/proc/loadavg", "r")) {
        char zeile[128] = {};
        if (std::fgets(zeile, sizeof zeile, last)) std::printf("Last der Maschine (loadavg): %s", zeile);
        std::fclose(last);
    }
    std::printf("P1 Index von %zu Einträgen (%s, %.1f MB)\n", eintraege, pfad.c_str(), st.st_size / 1e6);
    std::printf("  rovena   %8.2f ms (Median aus 9)\n", eigen);
    std::printf("  libzip   %8.2f ms (zip_open + zip_stat_index, Median aus 9)\n", libzip);
    std::printf("  Verhältnis Zeit rovena/libzip = %.2f (Ziel höchstens 0.50)\n", eigen / libzip);
    std::printf("  gelesen %llu Bytes in %llu Lesungen; Soll Schwanz %llu + ZIP64 %llu + Verzeichnis %llu + 30 x %zu = %llu\n",
                static_cast<unsigned long long>(gelesen), static_cast<unsigned long long>(lesungen),
                static_cast<unsigned long long>(schwanz), static_cast<unsigned long long>(zip64),
                static_cast<unsigned long long>(verzeichnis),
                v->eintraege.size(), static_cast<unsigned long long>(soll));
    std::vector<std::byte> probe(1);
    std::vector<rvformat::Lesung> eine = {{0, probe, std::nullopt}};
    std::printf("  lokale Köpfe in Stapeln über io_uring: %s\n", lesedienst::lies_im_ring(fd, eine).empty() ? "nein (Einzellesungen)" : "ja");
    std::printf("  Verhältnis gelesen/Soll = %.4f (Ziel 1.0000)\n", static_cast<double>(gelesen) / static_cast<double>(soll));
    return 0;
}
