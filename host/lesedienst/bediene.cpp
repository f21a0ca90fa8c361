#include "lesedienst/bediene.hpp"

#include <algorithm>
#include <cstring>
#include <expected>
#include <memory>
#include <new>
#include <span>
#include <variant>

#include "format/fehlertexte.hpp"
#include "format/utf8.hpp"
#include "http/fehlerantwort.hpp"
#include "lesedienst/adresse.hpp"
#include "lesedienst/bereich.hpp"
#include "lesedienst/indexantwort.hpp"
#include "lesedienst/inhaltsverzeichnis.hpp"
#include "lesedienst/lies_bereich.hpp"
#include "lesedienst/wahl.hpp"

namespace lesedienst {
namespace {

using http::Anfrage;
using http::Antwort;

// Streamed to the loopback server's readers; the rv scheme takes its body whole.
Antwort index_antwort(std::shared_ptr<const Offen> offen, Lieferung lieferung) {
    Antwort a = grundantwort(200);
    a.kopfzeilen.emplace("Content-Type", "application/json");
    auto strom = indexstrom(std::move(offen));
    if (lieferung == Lieferung::Strom) {
        a.strom = std::move(strom);
        return a;
    }
    auto ganz = http::lies_ganz(strom);
    if (!ganz) return fehlerantwort(500, ganz.error());
    a.koerper = std::move(*ganz);
    return a;
}

// The body is read straight into the answer's string, without zero-filling it first. The
// callback's size argument is not used: GCC 12's library hands over the new capacity there,
// which may be larger than the length asked for.
std::expected<void, std::string> lies_in_koerper(const Projekt& projekt, std::uint64_t offset, std::uint64_t laenge,
                                                 std::string& koerper) {
    std::expected<void, std::string> ergebnis;
    koerper.resize_and_overwrite(laenge, [&](char* daten, std::size_t) -> std::size_t {
        ergebnis = lies_bereich_in(projekt.quelle, offset, {reinterpret_cast<std::byte*>(daten), laenge});
        return ergebnis ? laenge : 0;
    });
    return ergebnis;
}

// The bytes of the entry from `anfang` on, read in order by the sender (from the portal as one
// request for the whole range); the stream holds the project, so a hand-over while it is sent
// does not close the file under it. The first piece is read here, before the status goes out,
// so that an entry that cannot be read at all (a truncated file, an expired portal link) still
// gets its error answer; only a failure further on has to end the stream. That piece is handed
// to the sender once and then freed.
std::expected<http::Koerperstrom, std::string> strom_von(std::shared_ptr<const Projekt> projekt,
                                                         std::uint64_t anfang, std::uint64_t laenge) {
    auto leser = std::make_shared<Folgeleser>(folgeleser(projekt->quelle, anfang, laenge));
    auto vorweg = std::make_shared<std::string>();
    std::expected<void, std::string> erstes;
    const std::size_t stueck = std::holds_alternative<Portal>(projekt->quelle) ? PORTAL_STROM_STUECK : STROM_STUECK;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(stueck, laenge));
    vorweg->resize_and_overwrite(n, [&](char* daten, std::size_t) -> std::size_t {
        erstes = (*leser)({reinterpret_cast<std::byte*>(daten), n});
        return erstes ? n : 0;
    });
    if (!erstes) return std::unexpected(erstes.error());
    return http::Koerperstrom{
        laenge, stueck,
        [projekt = std::move(projekt), leser, vorweg](std::uint64_t ab,
                                                       std::span<std::byte> ziel) -> std::expected<void, std::string> {
            std::size_t vorn = 0;
            if (ab < vorweg->size()) {
                vorn = static_cast<std::size_t>(std::min<std::uint64_t>(vorweg->size() - ab, ziel.size()));
                std::memcpy(ziel.data(), vorweg->data() + ab, vorn);
                if (ab + vorn == vorweg->size()) std::string().swap(*vorweg);
            }
            if (vorn == ziel.size()) return {};
            return (*leser)(ziel.subspan(vorn));
        }};
}

Antwort eintrag_antwort(const Anfrage& anfrage, const std::shared_ptr<const Projekt>& projekt,
                        const std::string& name, const Eintrag& eintrag, Lieferung lieferung) {
    const Kappen& kappen = lieferung == Lieferung::Ganz ? GEKAPPT : UNGEKAPPT;
    const std::uint64_t G = eintrag.groesse;
    int status = 200;
    std::uint64_t erstes = 0;
    std::uint64_t laenge = G;

    const std::string* range = http::kopfwert(anfrage.kopfzeilen, "Range");
    if (range && rvformat::ist_utf8(*range)) {
        const auto bereich = bereich_aus_range(*range, G, kappen);
        if (!bereich) {
            Antwort a = grundantwort(416);
            a.kopfzeilen.emplace("Content-Range", "bytes */" + std::to_string(G));
            return a;
        }
        status = 206;
        erstes = bereich->erstes;
        laenge = bereich->laenge();
    } else if (G > kappen.ganz) {
        return fehlerantwort(400, "Großer Eintrag: bitte Byte-Bereich anfragen");
    }

    Antwort a = grundantwort(status);
    a.kopfzeilen.emplace("Content-Type", std::string(inhaltstyp(name)));
    a.kopfzeilen.emplace("Accept-Ranges", "bytes");
    a.kopfzeilen.emplace("Content-Length", std::to_string(laenge));
    if (status == 206)
        a.kopfzeilen.emplace("Content-Range", "bytes " + std::to_string(erstes) + "-" +
                                                  std::to_string(erstes + laenge - 1) + "/" + std::to_string(G));
    if (laenge == 0 || anfrage.methode == "HEAD") return a;

    // The data offset is known before the status goes out, so a damaged entry still gets its
    // error answer; only a read that fails in the middle of a stream cannot.
    const auto offset = offset_von(*projekt, name, eintrag);
    if (!offset) return fehlerantwort(500, offset.error());
    if (lieferung == Lieferung::Strom) {
        auto strom = strom_von(projekt, *offset + erstes, laenge);
        if (!strom) return fehlerantwort(500, strom.error());
        a.strom = std::move(*strom);
        return a;
    }
    if (auto r = lies_in_koerper(*projekt, *offset + erstes, laenge, a.koerper); !r)
        return fehlerantwort(500, r.error());
    return a;
}

}  // namespace

Antwort grundantwort(int status) {
    Antwort a;
    a.status = status;
    a.kopfzeilen = {
        {"Access-Control-Allow-Origin", "*"},
        {"Access-Control-Allow-Headers", "Range"},
        {"Access-Control-Expose-Headers", "Content-Range, Content-Length, Accept-Ranges"},
        {"Cache-Control", "no-store"},
        // An entry is what its type says, never a script or a page the browser guessed.
        {"X-Content-Type-Options", "nosniff"},
    };
    return a;
}

Antwort fehlerantwort(int status, std::string_view text) {
    return http::fehlerantwort(status, text, grundantwort(status).kopfzeilen);
}

// Status alone: an empty header list and body allocate nothing.
static Antwort ohne_speicher() noexcept {
    Antwort a;
    a.status = 503;
    a.kein_speicher = true;
    return a;
}

static Antwort bediene_sicher(const Anfrage& anfrage, Lieferung lieferung) {
    if (anfrage.methode == "OPTIONS") return grundantwort(204);

    auto offen = wahl();
    if (!offen) return grundantwort(204);
    const std::string_view pfad = nur_pfad(anfrage.pfad);
    if (!offen->ergebnis) {
        // The page keeps showing the project it had when another one fails to open: its
        // entries are read from it until another project opens. The index reports the failure.
        auto vorher = pfad.starts_with("/e/") ? gezeigt() : nullptr;
        if (!vorher) return fehlerantwort(500, offen->ergebnis.error());
        offen = std::move(vorher);
    }
    // Shares the reference count of `offen`: the project lives as long as the answer needs it.
    const std::shared_ptr<const Projekt> projekt(offen, &*offen->ergebnis);

    if (pfad == "/index") return index_antwort(std::move(offen), lieferung);
    if (pfad.starts_with("/e/")) {
        const std::string name = entschluessle_name(pfad.substr(3));
        const auto it = projekt->eintraege.find(name);
        if (it == projekt->eintraege.end()) return fehlerantwort(404, rvformat::text_fehlt(name));
        return eintrag_antwort(anfrage, projekt, name, it->second, lieferung);
    }
    return fehlerantwort(404, "Unbekannte Adresse");
}

Antwort bediene(const Anfrage& anfrage, Lieferung lieferung) {
    // Runs on its own thread with nobody to catch for it: even running out of memory for a
    // body becomes an answer. The error answer needs memory as well; when there is none for
    // it either, the bare status has to do, which needs none.
    try {
        return bediene_sicher(anfrage, lieferung);
    } catch (const std::bad_alloc&) {
        try {
            return fehlerantwort(503, TEXT_KEIN_SPEICHER);
        } catch (const std::bad_alloc&) {
            return ohne_speicher();
        }
    } catch (const std::exception& e) {
        try {
            return fehlerantwort(500, std::string("Interner Fehler: ") + e.what());
        } catch (const std::bad_alloc&) {
            return ohne_speicher();
        }
    }
}

}  // namespace lesedienst
