/*
 * Lays out a ZIP image front to back: prefix, local headers with their data, central directory,
 * the optional ZIP64 end record and locator, end record, trailing bytes. Everything is appended at
 * one running position, and each local header's position is kept because the directory must repeat
 * it later. Overrides in the container change the values written, while the layout itself stays
 * true. The image is a list of pieces with offsets, so holes cost nothing until it is flattened
 * into a string; written to disk they stay gaps. The file and folder helpers report failures as
 * std::runtime_error.
 */
#include "testcontainer.hpp"

#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testcontainer {
namespace {

// Appends the lowest `breite` bytes, low byte first, and drops higher bits silently: 0x0800 in 2
// bytes becomes 00 08. `breite` must not exceed 8, the width of the value.
void le(std::string& s, std::uint64_t wert, int breite) {
    for (int i = 0; i < breite; ++i) s.push_back(static_cast<char>((wert >> (8 * i)) & 0xFF));
}

// In a 32-bit field this value means "look in the ZIP64 extra field", so a real value equal to it
// has to move there too; hence the >= comparisons below.
constexpr std::uint64_t VOLL = 0xFFFFFFFF;

std::uint32_t feld32(std::uint64_t wert, bool in_extra) { return in_extra ? 0xFFFFFFFF : static_cast<std::uint32_t>(wert); }

}  // namespace

Bild baue(const Container& c) {
    Bild bild;
    std::uint64_t pos = 0;
    // Takes the length before the string is moved away. Empty parts leave no piece behind.
    auto setze = [&](std::string bytes) {
        const std::uint64_t laenge = bytes.size();
        if (laenge) bild.stuecke.push_back({pos, std::move(bytes)});
        pos += laenge;
    };
    setze(c.vorspann);

    std::vector<std::uint64_t> koepfe;
    for (const auto& e : c.eintraege) {
        koepfe.push_back(pos);
        // Only the sizes count here, as a local header carries no offset.
        const bool z64 = e.zip64_extra || e.groesse() >= VOLL;
        std::string k;
        // The broken variant differs in the lowest byte, so the file shows "QK" where a reader
        // expects "PK".
        le(k, e.kopf_kaputt ? 0x04034b51 : 0x04034b50, 4);
        le(k, z64 ? 45 : 20, 2);
        le(k, 0x0800, 2);
        le(k, e.methode, 2);
        le(k, 0, 4);  // time and date
        le(k, 0, 4);  // CRC-32, not read
        std::string extra;
        if (z64) {
            le(extra, 1, 2);
            le(extra, 16, 2);
            le(extra, e.groesse(), 8);
            le(extra, e.groesse(), 8);
        }
        // These bytes push the data back without a trace in the central header, so only the local
        // header's own lengths lead to the data.
        extra.append(e.lokal_extra, '\x07');
        le(k, feld32(e.groesse(), z64), 4);
        le(k, feld32(e.groesse(), z64), 4);
        le(k, e.name.size(), 2);
        le(k, extra.size(), 2);
        k += e.name;
        k += extra;
        setze(std::move(k));
        bild.datenbeginn.push_back(pos);
        setze(e.daten);
        // A hole only advances the position; no piece covers it.
        pos += e.loch;
        setze(e.schluss);
    }

    const std::uint64_t dir_anfang = pos;
    for (std::size_t i = 0; i < c.eintraege.size(); ++i) {
        const auto& e = c.eintraege[i];
        const std::uint64_t kopf = e.kopf_offset.value_or(koepfe[i]);
        const bool gross = e.zip64_extra || e.groesse() >= VOLL;
        const bool weit = e.zip64_extra || kopf >= VOLL;
        std::string extra = e.zentral_extra;
        // The block holds just the values whose 32-bit fields carry the marker, sizes before
        // offset: 8, 16 or 24 bytes. An extra field given by the test replaces it, but the markers
        // are still set.
        if (extra.empty() && (gross || weit)) {
            std::string werte;
            if (gross) {
                le(werte, e.groesse(), 8);
                le(werte, e.groesse(), 8);
            }
            if (weit) le(werte, kopf, 8);
            le(extra, 1, 2);
            le(extra, werte.size(), 2);
            extra += werte;
        }
        std::string h;
        le(h, (i == 0 && c.verzeichnis_kaputt) ? 0x02014b51 : 0x02014b50, 4);
        le(h, 0x031E, 2);
        le(h, gross || weit ? 45 : 20, 2);
        le(h, 0x0800, 2);
        le(h, e.methode, 2);
        le(h, 0, 4);
        le(h, 0, 4);
        le(h, e.zentral_groesse32.value_or(feld32(e.groesse(), gross)), 4);
        le(h, e.zentral_groesse32.value_or(feld32(e.groesse(), gross)), 4);
        le(h, e.name.size(), 2);
        le(h, extra.size(), 2);
        le(h, 0, 2);  // comment
        le(h, 0, 2);  // disk
        le(h, 0, 2);  // internal attributes
        le(h, 0, 4);  // external attributes
        le(h, feld32(kopf, weit), 4);
        h += e.name;
        h += extra;
        setze(std::move(h));
    }
    const std::uint64_t dir_groesse = pos - dir_anfang;
    const std::uint64_t anzahl = c.anzahl.value_or(c.eintraege.size());
    const std::uint64_t groesse = c.verzeichnis_groesse.value_or(dir_groesse);
    const std::uint64_t offset = c.verzeichnis_offset.value_or(dir_anfang);

    if (c.zip64) {
        const std::uint64_t z64_pos = pos;
        std::string r;
        le(r, 0x06064b50, 4);
        // Counts the bytes after this field: 2+2+4+4 and four times 8 make 44.
        le(r, 44, 8);
        le(r, 45, 2);
        le(r, 45, 2);
        le(r, 0, 4);
        le(r, 0, 4);
        le(r, anzahl, 8);
        le(r, anzahl, 8);
        le(r, groesse, 8);
        le(r, offset, 8);
        setze(std::move(r));
        std::string o;
        le(o, 0x07064b50, 4);
        le(o, 0, 4);
        le(o, c.zip64_ortung_ziel.value_or(z64_pos), 8);
        le(o, 1, 4);
        setze(std::move(o));
    }
    std::string ende;
    le(ende, 0x06054b50, 4);
    le(ende, 0, 4);
    le(ende, c.zip64 ? 0xFFFF : anzahl, 2);
    le(ende, c.zip64 ? 0xFFFF : anzahl, 2);
    le(ende, c.zip64 ? VOLL : groesse, 4);
    le(ende, c.zip64 ? VOLL : offset, 4);
    le(ende, c.kommentar.size(), 2);
    ende += c.kommentar;
    setze(std::move(ende));
    setze(c.anhang);
    bild.groesse = pos;
    return bild;
}

std::string als_bytes(const Bild& bild) {
    std::string s(bild.groesse, '\0');
    for (const auto& st : bild.stuecke) s.replace(st.offset, st.bytes.size(), st.bytes);
    return s;
}

std::string schreibe(const Bild& bild, const std::string& pfad) {
    const int fd = ::open(pfad.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("kann nicht schreiben: " + pfad);
    for (const auto& st : bild.stuecke)
        if (::pwrite(fd, st.bytes.data(), st.bytes.size(), static_cast<off_t>(st.offset)) !=
            static_cast<ssize_t>(st.bytes.size()))
            throw std::runtime_error("pwrite: " + pfad);
    // Sets the full length even if the last piece ends before it; the uncovered rest reads as
    // zeros.
    if (::ftruncate(fd, static_cast<off_t>(bild.groesse)) != 0) throw std::runtime_error("ftruncate: " + pfad);
    ::close(fd);
    return pfad;
}

void flicke(const std::string& pfad, std::uint64_t offset, std::string_view bytes) {
    const int fd = ::open(pfad.c_str(), O_WRONLY | O_CLOEXEC);
    struct stat vorher {};
    // The times must be fetched before the write, which changes them. Without O_CREAT the file has
    // to exist already.
    if (fd < 0 || ::fstat(fd, &vorher) != 0) throw std::runtime_error("kann nicht flicken: " + pfad);
    if (::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("pwrite: " + pfad);
    const timespec zeiten[2] = {{0, UTIME_OMIT}, vorher.st_mtim};
    if (::futimens(fd, zeiten) != 0) throw std::runtime_error("futimens: " + pfad);
    ::close(fd);
}

Tempordner::Tempordner() {
    const char* basis = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the X characters in place, so the member
    // then holds the real path.
    ordner_ = std::string(basis && *basis ? basis : "/tmp") + "/rv-lesedienst-XXXXXX";
    if (!::mkdtemp(ordner_.data())) throw std::runtime_error("mkdtemp");
}

Tempordner::~Tempordner() {
    std::error_code egal;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(ordner_, egal);
}

}  // namespace testcontainer
