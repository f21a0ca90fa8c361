/*
 * Builds the container in two passes over the entries. The first computes CRCs and digests,
 * because the manifest normally goes out first and must already list them, and because a local
 * header announces the CRC ahead of the data. The second writes headers and data through Ausgabe,
 * compares the CRC again, and then writes the directory and end records from the Kopf values
 * gathered on the way. Entries travel as pointers into one sorted vector, which must not grow once
 * reihenfolge has taken them. One buffer serves summing and writing in turn, so nothing may rely
 * on its content lasting.
 */
#include "packen.hpp"

#define ZLIB_CONST  // deflate only reads its input
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "ausgabe.hpp"
#include "eintrag.hpp"
#include "manifest.hpp"
#include "summen.hpp"
#include "zip_saetze.hpp"

namespace rv3d {
namespace {

constexpr std::size_t PUFFER = 8u << 20;  // the one block of memory the packer works in
// Added to both sizes in the central header of a --zu-lang entry; the local header keeps the real
// ones.
constexpr std::uint64_t ZU_LANG = 1u << 20;
// Appended to the second copy of a --doppelt entry, so that the two copies differ. The manifest's
// size and digests include it and thus describe the second copy.
constexpr std::string_view ZWEITE = "ZWEITE";
constexpr std::string_view MANIFEST = "manifest.json";
constexpr std::uint64_t GROSS = 256u << 20;  // entries from this size on get a progress line

using Ergebnis = std::expected<void, std::string>;

bool hat(const std::set<std::string>& s, const std::string& name) { return s.contains(name); }

// Every name a switch mentions must be an entry, so that a typo in a test cannot pass
// silently with an intact file.
Ergebnis pruefeNamen(const Auftrag& a, const std::vector<Eintrag>& liste) {
    // The manifest is not yet part of `liste` at this point, so the switches that may name it need
    // the extra flag in `pruefe`.
    std::set<std::string> namen;
    for (const Eintrag& e : liste) namen.insert(e.name);
    auto pruefe = [&](const std::string& n, const char* schalter, bool manifestErlaubt) -> Ergebnis {
        if (namen.contains(n) || (manifestErlaubt && n == MANIFEST)) return {};
        return std::unexpected(std::string(schalter) + ": kein solcher Eintrag: " + n);
    };
    std::vector<std::pair<const std::set<std::string>*, const char*>> mitManifest = {
        {&a.deflate, "--deflate"}, {&a.kopfKaputt, "--kopf-kaputt"},
        {&a.extraAbweichend, "--extra-abweichend"}, {&a.doppelt, "--doppelt"}, {&a.ohne, "--ohne"}};
    for (auto [menge, schalter] : mitManifest)
        for (const std::string& n : *menge)
            if (auto r = pruefe(n, schalter, true); !r) return r;
    for (const std::string& n : a.zuLang)
        if (auto r = pruefe(n, "--zu-lang", true); !r) return r;
    // From here on the manifest is refused: its own size and digests are not listed in it, and its
    // blocks cannot be picked for flipping.
    for (const std::string& n : a.digestGross)
        if (auto r = pruefe(n, "--digest-gross", false); !r) return r;
    for (const std::string& n : a.groesseFalsch)
        if (auto r = pruefe(n, "--groesse-falsch", false); !r) return r;
    for (const BlockFehler& b : a.blockKaputt)
        if (auto r = pruefe(b.name, "--block-kaputt", false); !r) return r;
    // A hole is cheap because its zeros are neither hashed in full nor written. Deflating would
    // feed all of them to zlib, and a doubled entry has a suffix, which rules out the shortcut in
    // berechneSummen.
    for (const Eintrag& e : liste) {
        if (e.herkunft != Herkunft::Nullen) continue;
        if (hat(a.deflate, e.name) || hat(a.doppelt, e.name))
            return std::unexpected("--sparse verträgt sich nicht mit --deflate oder --doppelt: " + e.name);
    }
    return {};
}

// Order in the container: manifest.json, then by name; --zu-lang entries move to the end.
std::vector<Eintrag*> reihenfolge(Eintrag& manifest, std::vector<Eintrag>& liste, const Auftrag& a) {
    // The result points into `manifest` and `liste`, so both must outlive it and stay where they
    // are. With entries a, b, c and --zu-lang a, then b, the order becomes manifest.json, c, a, b.
    // Naming manifest.json moves it to the end as well.
    std::vector<Eintrag*> r{&manifest};
    for (Eintrag& e : liste) r.push_back(&e);
    for (const std::string& n : a.zuLang) {
        auto it = std::find_if(r.begin(), r.end(), [&](Eintrag* e) { return e->name == n; });
        if (it == r.end()) continue;
        Eintrag* e = *it;
        r.erase(it);
        r.push_back(e);
    }
    return r;
}

// Walks the entries in container order, including those that --ohne leaves out of the container:
// the manifest still lists them. The digests must have been computed before.
std::vector<ManifestDatei> manifestDateien(const std::vector<Eintrag*>& reihe, const Auftrag& a) {
    std::vector<ManifestDatei> dateien;
    for (const Eintrag* e : reihe) {
        if (e->name == MANIFEST) continue;
        ManifestDatei d;
        d.pfad = e->name;
        d.groesse = e->groesse + (hat(a.doppelt, e->name) ? ZWEITE.size() : 0);
        // Decided before --groesse-falsch adds its byte, so that the form still fits the digests.
        // A file of exactly 8388608 bytes with that block size has one digest and stays a plain
        // sha256, even when its size is then given as 8388609.
        d.bloecke = d.groesse > a.blockGroesse;
        d.digests = e->digests;
        if (hat(a.groesseFalsch, e->name)) d.groesse += 1;
        // Subtracting 32 turns 'a' (97) into 'A' (65); the digits stay as they are, so the digest
        // keeps its value and changes only its spelling.
        if (hat(a.digestGross, e->name))
            for (std::string& s : d.digests)
                std::transform(s.begin(), s.end(), s.begin(), [](char c) { return c >= 'a' && c <= 'f' ? c - 32 : c; });
        dateien.push_back(std::move(d));
    }
    return dateien;
}

// Positions (within the entry) of the bytes that --block-kaputt flips.
std::vector<std::uint64_t> kippStellen(const Auftrag& a, const Eintrag& e, std::uint64_t groesse,
                                       std::string& fehler) {
    // An entry of 20 MiB in blocks of 8 MiB has a third block of 4 MiB starting at 16777216; its
    // middle byte, 18874368, is the one chosen. An empty entry has no block at all, so any number
    // is an error.
    std::vector<std::uint64_t> stellen;
    for (const BlockFehler& b : a.blockKaputt) {
        if (b.name != e.name) continue;
        // This product may wrap for a huge block number. The first half of the next test catches
        // that, since a quotient within range cannot wrap; the second half catches the block just
        // past an entry that ends on a block boundary.
        std::uint64_t stelle = (b.block - 1) * a.blockGroesse;
        if (b.block - 1 > groesse / a.blockGroesse || stelle >= groesse) {
            fehler = "--block-kaputt: " + e.name + " hat keinen Block " + std::to_string(b.block);
            return {};
        }
        stellen.push_back(stelle + std::min<std::uint64_t>(a.blockGroesse, groesse - stelle) / 2);
    }
    return stellen;
}

// Writes one copy of an entry's data (followed by `nachsatz`), stored or deflated, checking
// on the way that the file still has the bytes whose CRC the headers announce.
class Schreiber {
public:
    // One object writes one copy: the running CRC and offset start at zero here and are not reset.
    // The output and the entry are held by reference and must outlive it.
    Schreiber(Ausgabe& aus, const Eintrag& e, bool deflate, std::vector<std::uint64_t> kippen,
              const Fortschritt* gelesen)
        : aus_(aus), e_(e), deflate_(deflate), kippen_(std::move(kippen)), gelesen_(gelesen) {}

    // Returns the number of bytes the data took in the container, measured by the output position;
    // for a deflated entry this is the packed size.
    std::expected<std::uint64_t, std::string> schreibe(std::span<unsigned char> puffer, std::string_view nachsatz) {
        std::uint64_t anfang = aus_.position();
        if (deflate_) {
            strom_ = std::make_unique<z_stream>();
            // Zeroed allocator fields make zlib use its default allocation functions; deflateInit2
            // reads them.
            std::memset(strom_.get(), 0, sizeof(z_stream));
            // The negative window size asks for a raw deflate stream without zlib header and
            // checksum, which is what ZIP method 8 expects.
            if (deflateInit2(strom_.get(), 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
                return std::unexpected("Komprimieren nicht möglich: " + e_.name);
            aus_z_.resize(256u << 10);
        }
        Ergebnis r;
        // Nothing is read for a stored hole, so there is no CRC to compare. Writing 0xFF gives the
        // same byte as the XOR in `stueck` would make of a zero.
        if (e_.herkunft == Herkunft::Nullen && !deflate_) {
            // a hole: only the flipped bytes are ever written
            for (std::uint64_t s : kippen_)
                if (r = aus_.schreibeAn(anfang + s, "\xFF"); !r) return std::unexpected(r.error());
            aus_.springe(e_.groesse);
        } else {
            // The lambda captures nothing; the object reaches it through the void pointer that
            // durchlaufe hands back with each piece.
            r = durchlaufe(e_, puffer, this, [](void* z, std::span<unsigned char> d) {
                return static_cast<Schreiber*>(z)->stueck(d);
            }, gelesen_);
            if (!r) return std::unexpected(r.error());
            // The running CRC covers the bytes as read, without flips and without the suffix,
            // exactly what the first pass stored in the entry. A file changed in between without a
            // change of size is noticed here.
            if (crc_ != e_.crc) return std::unexpected("Datei hat sich beim Packen verändert: " + e_.name);
        }
        auto rest = std::span(reinterpret_cast<const unsigned char*>(nachsatz.data()), nachsatz.size());
        // Needed even when the suffix is empty: for a deflated entry this call carries Z_FINISH
        // and brings out what zlib still holds back.
        if (r = weiter(rest, deflate_ ? Z_FINISH : Z_NO_FLUSH); !r) return std::unexpected(r.error());
        if (deflate_) deflateEnd(strom_.get());
        return aus_.position() - anfang;
    }

private:
    Ergebnis stueck(std::span<unsigned char> d) {
        crc_ = crc32_z(crc_, d.data(), d.size());
        // flip the marked bytes in place, after the CRC saw the originals
        for (std::uint64_t s : kippen_)
            if (s >= bisher_ && s < bisher_ + d.size()) d[s - bisher_] ^= 0xFF;
        bisher_ += d.size();
        return weiter(d, Z_NO_FLUSH);
    }

    Ergebnis weiter(std::span<const unsigned char> d, int flush) {
        if (!deflate_) return aus_.schreibe(d);
        strom_->next_in = d.data();
        // The cast fits because pieces are no longer than the working buffer of 8 MiB.
        strom_->avail_in = static_cast<uInt>(d.size());
        for (;;) {
            strom_->next_out = aus_z_.data();
            strom_->avail_out = static_cast<uInt>(aus_z_.size());
            int z = deflate(strom_.get(), flush);
            // Z_BUF_ERROR is no failure here. It comes up when the previous round filled the
            // output exactly and nothing is left to do; then no bytes are written and the loop
            // ends.
            if (z == Z_STREAM_ERROR) return std::unexpected("Komprimieren fehlgeschlagen: " + e_.name);
            std::size_t n = aus_z_.size() - strom_->avail_out;
            if (auto r = aus_.schreibe(std::span<const unsigned char>(aus_z_.data(), n)); !r) return r;
            // Without a flush, free room in the output means that the input is used up. When
            // finishing, room alone proves nothing and the loop waits for Z_STREAM_END.
            if (flush == Z_FINISH ? z == Z_STREAM_END : strom_->avail_out != 0) return {};
        }
    }

    Ausgabe& aus_;
    const Eintrag& e_;
    bool deflate_;
    std::vector<std::uint64_t> kippen_;
    const Fortschritt* gelesen_;
    // Offset within the entry at which the next piece begins.
    std::uint64_t bisher_ = 0;
    uLong crc_ = crc32(0L, Z_NULL, 0);
    std::unique_ptr<z_stream> strom_;
    // Receives deflate's output; separate from the working buffer, which holds the input
    // meanwhile.
    std::vector<unsigned char> aus_z_;
};

// One local header with its data. Returns the central header's view of it.
std::expected<Kopf, std::string> schreibeEintrag(Ausgabe& aus, const Eintrag& e, const Auftrag& a,
                                                 bool zip64, std::span<unsigned char> puffer,
                                                 std::string_view nachsatz, const Fortschritt* gelesen = nullptr) {
    Kopf k;
    k.name = e.name;
    bool deflate = hat(a.deflate, e.name);
    k.methode = deflate ? 8 : 0;
    k.groesse = e.groesse + nachsatz.size();
    // The CRC of data plus suffix follows from the two separate CRCs and the suffix length, so the
    // data need not be read again for the second copy.
    k.crc = nachsatz.empty() ? e.crc
                             : static_cast<std::uint32_t>(crc32_combine64(
                                   e.crc, crc32_z(0, reinterpret_cast<const Bytef*>(nachsatz.data()), nachsatz.size()),
                                   static_cast<z_off64_t>(nachsatz.size())));
    // Final for a stored entry. For a deflated one it is a placeholder until the data is written.
    k.gepackt = k.groesse;
    k.lokalOffset = aus.position();
    std::tie(k.dosZeit, k.dosDatum) = dosZeitDatum(e.mzeit);
    k.zip64 = zip64;
    // deflate may grow incompressible data a little; decide the header layout before writing
    k.lokalZip64 = deflate && k.groesse + k.groesse / 64 + 65536 >= VOLL32;
    k.lokalFuellung = hat(a.extraAbweichend, e.name) ? 24 : 0;
    k.signaturKaputt = hat(a.kopfKaputt, e.name);
    if (auto r = aus.schreibe(lokalerKopf(k)); !r) return std::unexpected(r.error());

    std::string fehler;
    auto kippen = kippStellen(a, e, e.groesse, fehler);
    if (!fehler.empty()) return std::unexpected(fehler);
    auto gepackt = Schreiber(aus, e, deflate, std::move(kippen), gelesen).schreibe(puffer, nachsatz);
    if (!gepackt) return std::unexpected(gepackt.error());
    // The packed size is known only now, so the local header is written again over the first one.
    // Both must have the same length, which is why the ZIP64 layout was fixed beforehand from an
    // upper estimate and an overflow that needs another layout is an error.
    if (deflate) {
        k.gepackt = *gepackt;
        if (k.gepackt >= VOLL32 && !brauchtLokalZip64(k))
            return std::unexpected("Komprimiert zu groß für einen Kopf ohne ZIP64: " + e.name);
        if (auto r = aus.schreibeAn(k.lokalOffset, lokalerKopf(k)); !r) return std::unexpected(r.error());
    }
    // Cleared after the rewrite above, which must keep the damaged signature; the central header
    // has its own switch.
    k.signaturKaputt = false;
    // The local header is already out, so this changes only the directory's view: a stored entry
    // of 100 bytes is listed there with 1048676.
    if (std::find(a.zuLang.begin(), a.zuLang.end(), e.name) != a.zuLang.end()) {
        k.groesse += ZU_LANG;
        k.gepackt += ZU_LANG;
    }
    return k;
}

// Repeats the pattern up to exactly `n` bytes and cuts the last repeat: 10 bytes of "KAPUTT-" give
// "KAPUTT-KAP". The pattern must not be empty, or the loop would not end.
std::string fuellText(std::size_t n, std::string_view muster) {
    std::string s;
    s.reserve(n);
    while (s.size() < n) s.append(muster.substr(0, std::min(muster.size(), n - s.size())));
    return s;
}

std::expected<Bericht, std::string> schreibeContainer(const Auftrag& a, std::vector<Eintrag*>& reihe,
                                                      std::span<unsigned char> puffer, Bericht bericht,
                                                      const Fortschritt& gelesen) {
    auto ausOder = Ausgabe::oeffne(a.ziel);
    if (!ausOder) return std::unexpected(ausOder.error());
    Ausgabe& aus = *ausOder;
    // --zip64 puts ZIP64 fields into every header; a hole only makes the end records ZIP64 and
    // leaves each header to carry just the values that overflow
    bool zip64 = a.zip64;

    std::vector<Kopf> koepfe;
    for (const Eintrag* e : reihe) {
        // Comes before the doubling, so an entry named by both switches is missing entirely, while
        // the manifest keeps its line.
        if (hat(a.ohne, e->name)) continue;
        if (!gelesen && e->groesse >= GROSS) std::fprintf(stderr, "rv3d-packen: schreibe %s …\n", e->name.c_str());
        auto k = schreibeEintrag(aus, *e, a, zip64, puffer, {}, &gelesen);
        if (!k) return std::unexpected(k.error());
        koepfe.push_back(*k);
        if (hat(a.doppelt, e->name)) {
            // No progress is reported for the second copy, so a listener hears of twice the file's
            // size whether or not the entry is doubled.
            auto k2 = schreibeEintrag(aus, *e, a, zip64, puffer, ZWEITE);
            if (!k2) return std::unexpected(k2.error());
            koepfe.push_back(*k2);
        }
    }

    std::uint64_t verzeichnis = aus.position();
    for (std::size_t i = 0; i < koepfe.size(); ++i) {
        Kopf k = koepfe[i];
        // Works on a copy and damages just the first directory header.
        k.signaturKaputt = a.verzeichnisKaputt && i == 0;
        if (auto r = aus.schreibe(zentralerKopf(k)); !r) return std::unexpected(r.error());
    }
    std::uint64_t groesse = aus.position() - verzeichnis;
    // The directory stays where it is; only the offset announced in the end records moves.
    std::uint64_t offset = verzeichnis + a.verzeichnisVersetzt;
    std::uint64_t anzahl = koepfe.size();
    // The limits themselves count as overflow, since a ZIP reader takes a field with all bits set
    // as a pointer to the ZIP64 record. An archive of 65535 entries therefore already gets one.
    bool endeZip64 = zip64 || !a.sparse.empty() || anzahl >= VOLL16 || groesse >= VOLL32 || offset >= VOLL32;

    // Takes precedence over the valid records, even with --zip64. The plain end record below still
    // depends on `endeZip64`.
    if (a.zip64Kaputt) {
        // the locator points at bytes that are no ZIP64 end record
        std::uint64_t muell = aus.position();
        if (auto r = aus.schreibe(fuellText(56, "KAPUTT-")); !r) return std::unexpected(r.error());
        if (auto r = aus.schreibe(zip64Locator(muell)); !r) return std::unexpected(r.error());
    } else if (endeZip64) {
        std::uint64_t satz = aus.position();
        if (auto r = aus.schreibe(zip64Ende(anzahl, groesse, offset)); !r) return std::unexpected(r.error());
        if (auto r = aus.schreibe(zip64Locator(satz)); !r) return std::unexpected(r.error());
    }
    std::string kommentar = fuellText(a.kommentar, "Rovena Viewer Projektdatei. ");
    // The narrowing casts lose nothing: they are reached only when count, size and offset are all
    // below their limits.
    std::string endSatz = endeZip64 ? ende(VOLL16, VOLL32, VOLL32, kommentar)
                                    : ende(static_cast<std::uint16_t>(anzahl), static_cast<std::uint32_t>(groesse),
                                           static_cast<std::uint32_t>(offset), kommentar);
    if (auto r = aus.schreibe(endSatz); !r) return std::unexpected(r.error());
    // The buffer is free again by now and is reused piece by piece: 20 MiB go out as 8, 8 and 4
    // MiB.
    for (std::uint64_t rest = a.anhang; rest > 0;) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(rest, puffer.size()));
        std::memset(puffer.data(), 0xEE, n);
        if (auto r = aus.schreibe(puffer.first(n)); !r) return std::unexpected(r.error());
        rest -= n;
    }
    std::uint64_t laenge = aus.position();
    if (auto r = aus.abschliessen(a.abschneiden); !r) return std::unexpected(r.error());
    bericht.eintraege = koepfe.size();
    // Cutting off as much as was written or more leaves 0 bytes; a plain subtraction would wrap.
    bericht.bytes = a.abschneiden >= laenge ? 0 : laenge - a.abschneiden;
    bericht.zip64 = endeZip64;
    return bericht;
}

}  // namespace

std::expected<Bericht, std::string> packe(const Auftrag& a) {
    std::vector<std::string> hinweise;
    auto gesammelt = sammle(a.ordner, hinweise);
    if (!gesammelt) return std::unexpected(gesammelt.error());
    std::vector<Eintrag> liste = std::move(*gesammelt);
    // a target inside the folder must not be packed into its own successor
    std::erase_if(liste, [&](const Eintrag& e) {
        // With an error code the comparison does not throw. If the target does not exist yet it
        // yields false and the entry stays.
        std::error_code ec;
        return e.herkunft == Herkunft::Datei && std::filesystem::equivalent(e.pfad, a.ziel, ec);
    });
    auto bericht = packeEintraege(a, std::move(liste));
    // Notes from collecting the folder go before those from packing.
    if (bericht) bericht->hinweise.insert(bericht->hinweise.begin(), hinweise.begin(), hinweise.end());
    return bericht;
}

std::expected<Bericht, std::string> packeEintraege(const Auftrag& a, std::vector<Eintrag> liste,
                                                   const Fortschritt& gelesen) {
    Bericht bericht;

    long long jetzt = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
    for (const Loch& l : a.sparse) {
        if (!istUtf8(l.name) || l.name.empty() || l.name == MANIFEST)
            return std::unexpected("--sparse: ungültiger Name: " + zeigbar(l.name));
        // Also sees the holes added in earlier rounds, so two --sparse switches with the same name
        // are refused.
        for (const Eintrag& e : liste)
            if (e.name == l.name) return std::unexpected("--sparse: Eintrag gibt es schon: " + l.name);
        Eintrag e;
        e.name = l.name;
        e.herkunft = Herkunft::Nullen;
        e.groesse = l.groesse;
        e.mzeit = jetzt;
        liste.push_back(std::move(e));
    }
    // Must come before reihenfolge takes pointers into the vector.
    std::sort(liste.begin(), liste.end(), [](const Eintrag& x, const Eintrag& y) { return x.name < y.name; });
    // Runs after the holes were added, so that other switches may name them too.
    if (auto r = pruefeNamen(a, liste); !r) return std::unexpected(r.error());
    if (std::none_of(liste.begin(), liste.end(), [](const Eintrag& e) { return e.name == "project.json"; }))
        bericht.hinweise.push_back("Der Ordner enthält kein project.json");

    std::vector<unsigned char> puffer(PUFFER);
    for (Eintrag& e : liste) {
        if (!gelesen && e.groesse >= GROSS) std::fprintf(stderr, "rv3d-packen: Prüfsummen für %s …\n", e.name.c_str());
        // The suffix enters the digests but not the entry's CRC, which the first copy needs as it
        // is.
        auto r = berechneSummen(e, a.blockGroesse, puffer, hat(a.doppelt, e.name) ? ZWEITE : "", &gelesen);
        if (!r) return std::unexpected(r.error());
    }

    Eintrag manifest;
    manifest.name = std::string(MANIFEST);
    manifest.herkunft = Herkunft::Speicher;
    manifest.mzeit = jetzt;
    // Has to stand before the next step, which lists the entries in this order. The manifest is
    // still empty here, but the pointer to it sees the text filled in below.
    auto reihe = reihenfolge(manifest, liste, a);
    manifest.inhalt = manifestText({a.format, a.formatVersion, a.formatVersionZahl, a.blockGroesse}, manifestDateien(reihe, a));
    manifest.groesse = manifest.inhalt.size();
    // Supplies the CRC that the manifest's own header announces and that Schreiber compares.
    if (auto r = berechneSummen(manifest, a.blockGroesse, puffer, ""); !r) return std::unexpected(r.error());

    return schreibeContainer(a, reihe, puffer, std::move(bericht), gelesen);
}

}  // namespace rv3d
