#include "format/verzeichnis.hpp"

#include <algorithm>
#include <array>

#include "format/fehlertexte.hpp"
#include "format/layout.hpp"
#include "format/utf8.hpp"

namespace rvformat {
namespace {

using Bytes = std::vector<std::byte>;

std::unexpected<std::string> fehler(std::string_view text) { return std::unexpected(std::string(text)); }

// a + b, or nothing when the sum does not fit into 64 bits
std::optional<std::uint64_t> summe(std::uint64_t a, std::uint64_t b) {
    if (a > UINT64_MAX - b) return std::nullopt;
    return a + b;
}

struct Ende {
    std::uint64_t anzahl = 0;
    std::uint64_t groesse = 0;
    std::uint64_t offset = 0;
    bool zip64 = false;
};

// Finds the end record in the tail (the hit nearest the end of the file) and, if a ZIP64
// locator stands right before it, takes the directory's figures from the ZIP64 record.
std::expected<Ende, std::string> lies_ende(const Leser& lies, std::uint64_t S) {
    if (S < ENDE_GROESSE) return fehler(TEXT_KEIN_VERZEICHNIS);
    const std::uint64_t T = std::min(S, SUCHFENSTER);
    Bytes schwanz(T);
    if (auto r = lies(S - T, schwanz); !r) return std::unexpected(r.error());

    std::optional<std::size_t> pos;
    for (std::size_t p = T - ENDE_GROESSE + 1; p-- > 0;) {
        if (le32(schwanz, p) == SIG_ENDE) {
            pos = p;
            break;
        }
    }
    if (!pos) return fehler(TEXT_KEIN_VERZEICHNIS);

    Ende ende{le16(schwanz, *pos + 10), le32(schwanz, *pos + 12), le32(schwanz, *pos + 16), false};
    if (*pos >= ORTUNG_GROESSE && le32(schwanz, *pos - ORTUNG_GROESSE) == SIG_ZIP64_ORTUNG) {
        const std::uint64_t z64 = le64(schwanz, *pos - ORTUNG_GROESSE + 8);
        std::array<std::byte, ZIP64_ENDE_GELESEN> satz{};
        if (auto r = lies(z64, satz); !r) return std::unexpected(r.error());
        if (le32(satz, 0) != SIG_ZIP64_ENDE) return fehler(TEXT_ZIP64_BESCHAEDIGT);
        ende = Ende{le64(satz, 32), le64(satz, 40), le64(satz, 48), true};
    }
    return ende;
}

// Applies a ZIP64 extended information block: each field that holds the 32-bit placeholder
// takes the next 8 bytes of the block, in the order size, compressed size, header offset.
void wende_zip64_an(std::span<const std::byte> extra, std::uint64_t& groesse, std::uint64_t& gepackt,
                    std::uint64_t& kopf) {
    std::size_t p = 0;
    while (extra.size() - p >= 4) {
        const std::uint16_t id = le16(extra, p);
        const std::size_t laenge = le16(extra, p + 2);
        const std::size_t daten = p + 4;
        const std::size_t daten_ende = std::min(daten + laenge, extra.size());
        if (id == ZIP64_EXTRA_ID) {
            std::size_t q = daten;
            for (std::uint64_t* feld : {&groesse, &gepackt, &kopf}) {
                if (*feld == ZIP64_PLATZHALTER && daten_ende - q >= 8) {
                    *feld = le64(extra, q);
                    q += 8;
                }
            }
        }
        p = daten + laenge;
        if (p > extra.size()) break;
    }
}

// The directory walked as far as it is sound: the entries up to the first refusal met in
// the directory itself, and that refusal.
struct Durchlauf {
    Verzeichnis verzeichnis;
    std::optional<std::string> abbruch;
};

std::expected<Durchlauf, std::string> durchlaufe(const Leser& lies, std::uint64_t S) {
    const auto ende = lies_ende(lies, S);
    if (!ende) return std::unexpected(ende.error());

    const auto verzeichnis_ende = summe(ende->offset, ende->groesse);
    if (ende->groesse > VERZEICHNIS_HOECHSTENS || !verzeichnis_ende || *verzeichnis_ende > S)
        return fehler(TEXT_ABGESCHNITTEN);

    Bytes dir(ende->groesse);
    if (auto r = lies(ende->offset, dir); !r) return std::unexpected(r.error());

    Durchlauf lauf;
    auto& eintraege = lauf.verzeichnis.eintraege;
    lauf.verzeichnis.zip64 = ende->zip64;
    // The count comes from the file; never trust it for an allocation.
    eintraege.reserve(std::min<std::uint64_t>(ende->anzahl, dir.size() / VERZEICHNISKOPF_GROESSE));
    const std::span<const std::byte> d(dir);
    std::size_t pos = 0;
    for (std::uint64_t i = 0; i < ende->anzahl; ++i) {
        if (d.size() - pos < VERZEICHNISKOPF_GROESSE || le32(d, pos) != SIG_VERZEICHNIS) {
            lauf.abbruch = TEXT_VERZEICHNIS_BESCHAEDIGT;
            break;
        }
        const std::uint16_t methode = le16(d, pos + 10);
        std::uint64_t gepackt = le32(d, pos + 20);
        std::uint64_t groesse = le32(d, pos + 24);
        const std::size_t n = le16(d, pos + 28);
        const std::size_t x = le16(d, pos + 30);
        const std::size_t c = le16(d, pos + 32);
        std::uint64_t kopf = le32(d, pos + 42);
        const std::size_t naechster = pos + VERZEICHNISKOPF_GROESSE + n + x + c;
        if (naechster > d.size()) {
            lauf.abbruch = TEXT_VERZEICHNIS_BESCHAEDIGT;
            break;
        }

        const auto* name_anfang = reinterpret_cast<const char*>(d.data() + pos + VERZEICHNISKOPF_GROESSE);
        std::string name = als_text(std::string_view(name_anfang, n));
        if (x >= 4) wende_zip64_an(d.subspan(pos + VERZEICHNISKOPF_GROESSE + n, x), groesse, gepackt, kopf);

        if (methode != 0) {
            lauf.abbruch = text_kompression(name);
            break;
        }
        const auto kopf_ende = summe(kopf, LOKALKOPF_GROESSE);
        if (!kopf_ende || *kopf_ende > S) {
            lauf.abbruch = text_eintrag_beschaedigt(name);
            break;
        }
        eintraege.push_back(Verzeichniseintrag{std::move(name), kopf, groesse, std::nullopt});
        pos = naechster;
    }
    return lauf;
}

// So many local headers are read in one go: enough to keep a fast source busy, little memory.
constexpr std::size_t KOEPFE_JE_STAPEL = 4096;

// Fills in every entry's data offset from its local header, a batch of headers at a time.
// Returns the first refusal in directory order.
std::optional<std::string> setze_datenbeginne(const Sammelleser& koepfe, std::vector<Verzeichniseintrag>& eintraege,
                                              std::uint64_t S) {
    Bytes puffer(std::min(eintraege.size(), KOEPFE_JE_STAPEL) * LOKALKOPF_GROESSE);
    std::vector<Lesung> lesungen;
    for (std::size_t anfang = 0; anfang < eintraege.size(); anfang += KOEPFE_JE_STAPEL) {
        const std::size_t anzahl = std::min(KOEPFE_JE_STAPEL, eintraege.size() - anfang);
        lesungen.clear();
        for (std::size_t i = 0; i < anzahl; ++i)
            lesungen.push_back(Lesung{eintraege[anfang + i].kopf,
                                      std::span(puffer).subspan(i * LOKALKOPF_GROESSE, LOKALKOPF_GROESSE), std::nullopt});
        koepfe(lesungen);
        for (std::size_t i = 0; i < anzahl; ++i) {
            auto& e = eintraege[anfang + i];
            if (lesungen[i].fehler) return lesungen[i].fehler;
            const auto daten = datenbeginn_aus(lesungen[i].ziel, e.name, e.kopf, e.groesse, S);
            if (!daten) return daten.error();
            e.offset = *daten;
        }
    }
    return std::nullopt;
}

}  // namespace

Sammelleser einzeln(Leser lies) {
    return [lies = std::move(lies)](std::span<Lesung> lesungen) {
        for (auto& l : lesungen)
            if (auto r = lies(l.offset, l.ziel); !r) l.fehler = r.error();
    };
}

std::expected<std::uint64_t, std::string> datenbeginn_aus(std::span<const std::byte> k, std::string_view name,
                                                          std::uint64_t kopf, std::uint64_t eintrag_groesse,
                                                          std::uint64_t container_groesse) {
    if (le32(k, 0) != SIG_LOKAL) return std::unexpected(text_eintrag_beschaedigt(name));
    const auto daten = summe(kopf, LOKALKOPF_GROESSE + le16(k, 26) + le16(k, 28));
    if (!daten) return std::unexpected(text_ueber_dateiende(name));
    const auto ende = summe(*daten, eintrag_groesse);
    if (!ende || *ende > container_groesse) return std::unexpected(text_ueber_dateiende(name));
    return *daten;
}

std::expected<std::uint64_t, std::string> datenbeginn(const Leser& lies, std::string_view name, std::uint64_t kopf,
                                                      std::uint64_t eintrag_groesse, std::uint64_t container_groesse) {
    std::array<std::byte, LOKALKOPF_GROESSE> k{};
    if (auto r = lies(kopf, k); !r) return std::unexpected(r.error());
    return datenbeginn_aus(k, name, kopf, eintrag_groesse, container_groesse);
}

std::expected<Verzeichnis, std::string> lies_verzeichnis(const Leser& lies, std::uint64_t S, const Sammelleser& koepfe) {
    auto lauf = durchlaufe(lies, S);
    if (!lauf) return std::unexpected(lauf.error());
    // Headers of the entries before a directory refusal are read first: a walk entry by
    // entry would have met their damage earlier.
    if (auto f = setze_datenbeginne(koepfe, lauf->verzeichnis.eintraege, S)) return std::unexpected(std::move(*f));
    if (lauf->abbruch) return std::unexpected(std::move(*lauf->abbruch));
    return std::move(lauf->verzeichnis);
}

std::expected<Verzeichnis, std::string> lies_verzeichnis(const Leser& lies, std::uint64_t S,
                                                         bool lokale_koepfe_lesen) {
    if (lokale_koepfe_lesen) return lies_verzeichnis(lies, S, einzeln(lies));
    auto lauf = durchlaufe(lies, S);
    if (!lauf) return std::unexpected(lauf.error());
    if (lauf->abbruch) return std::unexpected(std::move(*lauf->abbruch));
    return std::move(lauf->verzeichnis);
}

}  // namespace rvformat
