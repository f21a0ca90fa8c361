// Any bytes as a project file: indexing must end in a table or a refusal text, never in a
// crash, a leak or undefined behaviour. The bytes are read twice: straight from memory by the
// layout's steps, and as a file in memory (memfd) by the host's lies_inhaltsverzeichnis with
// its real positioned reads; both must agree.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <sys/mman.h>
#include <unistd.h>

#include "format/utf8.hpp"
#include "format/verzeichnis.hpp"
#include "lesedienst/inhaltsverzeichnis.hpp"
#include "lesedienst/lies_bereich.hpp"

namespace {

std::expected<lesedienst::Projekt, std::string> als_datei(const std::uint8_t* daten, std::size_t groesse) {
    const int fd = ::memfd_create("rv-fuzz", MFD_CLOEXEC);
    if (fd < 0) __builtin_trap();
    for (std::size_t geschrieben = 0; geschrieben < groesse;) {
        const ssize_t n = ::write(fd, daten + geschrieben, groesse - geschrieben);
        if (n <= 0) __builtin_trap();
        geschrieben += static_cast<std::size_t>(n);
    }
    lesedienst::Datei datei{std::make_shared<const lesedienst::Dateihandle>(fd)};
    return lesedienst::lies_inhaltsverzeichnis(datei, groesse, "fuzz.rv3d");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const rvformat::Leser lies = [&](std::uint64_t offset, std::span<std::byte> ziel) -> std::expected<void, std::string> {
        if (offset > groesse || ziel.size() > groesse - offset) return std::unexpected("Datei ist abgeschnitten");
        if (!ziel.empty()) std::memcpy(ziel.data(), daten + offset, ziel.size());
        return {};
    };
    std::optional<rvformat::Verzeichnis> mit_koepfen;
    for (const bool koepfe : {true, false}) {
        auto v = rvformat::lies_verzeichnis(lies, groesse, koepfe);
        if (!v) {
            if (v.error().empty()) __builtin_trap();
            continue;
        }
        for (const auto& e : v->eintraege) {
            if (!rvformat::ist_utf8(e.name)) __builtin_trap();
            if (groesse < 30 || e.kopf > groesse - 30) __builtin_trap();  // checked at open
            const auto d = rvformat::datenbeginn(lies, e.name, e.kopf, e.groesse, groesse);
            if (koepfe && (!d || *d != e.offset)) __builtin_trap();  // the same answer twice
            if (d && (*d > groesse || e.groesse > groesse - *d)) __builtin_trap();
        }
        if (koepfe) mit_koepfen = std::move(*v);
    }

    const auto projekt = als_datei(daten, groesse);
    if (projekt.has_value() != mit_koepfen.has_value()) __builtin_trap();
    if (!projekt) return 0;
    std::set<std::string> namen;
    for (const auto& e : mit_koepfen->eintraege) namen.insert(e.name);
    if (projekt->eintraege.size() != namen.size()) __builtin_trap();
    for (const auto& [name, eintrag] : projekt->eintraege) {
        const auto offset = lesedienst::offset_von(*projekt, name, eintrag);
        if (!offset || eintrag.groesse > groesse - *offset) __builtin_trap();
        std::vector<std::byte> probe(std::min<std::uint64_t>(eintrag.groesse, 64));
        if (!lesedienst::lies_bereich_in(projekt->quelle, *offset, probe)) __builtin_trap();
        if (!probe.empty() && std::memcmp(probe.data(), daten + *offset, probe.size()) != 0) __builtin_trap();
    }
    return 0;
}
