/*
 * Builds the ZIP records as byte strings, putting every number out low byte first whatever the
 * host's byte order. The local and the central header are both made from a Kopf, and each decides
 * for itself which values move into a ZIP64 extra block. The three end records take finished
 * numbers from the caller and check nothing. In a ZIP64 archive they follow the directory in the
 * order ZIP64 end, locator, plain end.
 */
#include "zip_saetze.hpp"

#include <ctime>

namespace rv3d {
namespace {

void u16(std::string& s, std::uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
void u32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void u64(std::string& s, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Readers take a broken signature for "no header here"; keep "PK" so it still looks like ZIP.
void signatur(std::string& s, std::uint32_t sig, bool kaputt) {
    // The low half is written first, so a broken signature reads "PK~~" in the file.
    u32(s, kaputt ? (sig & 0xFFFFu) | 0x7E7E0000u : sig);
}

bool istAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

std::uint16_t flags(const Kopf& k) { return istAscii(k.name) ? 0 : 0x0800; }  // UTF-8 names

// 0xFFFFFFFF itself counts as too large, because in a 32-bit field it means that the real value is
// in the ZIP64 block.
std::uint32_t feld32(bool zip64, std::uint64_t v) {
    return zip64 || v >= VOLL32 ? VOLL32 : static_cast<std::uint32_t>(v);
}

bool zentralZip64(const Kopf& k) {
    return k.zip64 || k.groesse >= VOLL32 || k.gepackt >= VOLL32 || k.lokalOffset >= VOLL32;
}

}  // namespace

// The offset plays no part, as a local header does not store it: a small entry beyond 4 GiB needs
// ZIP64 only in the directory.
bool brauchtLokalZip64(const Kopf& k) {
    return k.zip64 || k.lokalZip64 || k.groesse >= VOLL32 || k.gepackt >= VOLL32;
}

std::string lokalerKopf(const Kopf& k) {
    bool z64 = brauchtLokalZip64(k);
    std::string extra;
    if (z64) {
        // In a local header the ZIP64 block holds both sizes whenever it is there.
        u16(extra, 0x0001);
        u16(extra, 16);
        // Uncompressed size first here, whereas the 32-bit fields below put the compressed size
        // first.
        u64(extra, k.groesse);
        u64(extra, k.gepackt);
    }
    // Makes the local extra field longer than the central one by 4 bytes of block header plus the
    // padding, so the data start can be found only from the local header's own lengths.
    if (k.lokalFuellung > 0) {
        u16(extra, FUELL_ID);
        u16(extra, k.lokalFuellung);
        extra.append(k.lokalFuellung, '\0');
    }
    std::string s;
    signatur(s, SIG_LOKAL, k.signaturKaputt);
    u16(s, z64 ? 45 : 20);
    u16(s, flags(k));
    u16(s, k.methode);
    u16(s, k.dosZeit);
    u16(s, k.dosDatum);
    u32(s, k.crc);
    u32(s, z64 ? VOLL32 : static_cast<std::uint32_t>(k.gepackt));
    u32(s, z64 ? VOLL32 : static_cast<std::uint32_t>(k.groesse));
    // Name and extra field must each fit a 16-bit length.
    u16(s, static_cast<std::uint16_t>(k.name.size()));
    u16(s, static_cast<std::uint16_t>(extra.size()));
    s += k.name;
    s += extra;
    return s;
}

std::string zentralerKopf(const Kopf& k) {
    std::uint32_t groesse32 = feld32(k.zip64, k.groesse);
    std::uint32_t gepackt32 = feld32(k.zip64, k.gepackt);
    std::uint32_t offset32 = feld32(k.zip64, k.lokalOffset);
    // Only the values whose 32-bit field is full go into the ZIP64 block, in this order.
    std::string werte;
    // A stored entry of 5 GiB at offset 100 puts both sizes here, 16 bytes, and keeps its offset
    // in the 32-bit field; with k.zip64 set all three go in, 24 bytes.
    if (groesse32 == VOLL32) u64(werte, k.groesse);
    if (gepackt32 == VOLL32) u64(werte, k.gepackt);
    if (offset32 == VOLL32) u64(werte, k.lokalOffset);
    std::string extra;
    if (!werte.empty()) {
        u16(extra, 0x0001);
        u16(extra, static_cast<std::uint16_t>(werte.size()));
        extra += werte;
    }
    // The version also rises to 45 when only the local header uses ZIP64, even though no ZIP64
    // block is written here.
    bool z64 = zentralZip64(k) || brauchtLokalZip64(k);
    std::string s;
    signatur(s, SIG_VERZEICHNIS, k.signaturKaputt);
    u16(s, static_cast<std::uint16_t>((3 << 8) | (z64 ? 45 : 20)));  // made on Unix
    u16(s, z64 ? 45 : 20);
    u16(s, flags(k));
    u16(s, k.methode);
    u16(s, k.dosZeit);
    u16(s, k.dosDatum);
    u32(s, k.crc);
    u32(s, gepackt32);
    u32(s, groesse32);
    u16(s, static_cast<std::uint16_t>(k.name.size()));
    u16(s, static_cast<std::uint16_t>(extra.size()));
    u16(s, 0);  // comment length
    u16(s, 0);  // disk number start
    u16(s, 0);  // internal attributes
    u32(s, 0100644u << 16);  // regular file, rw-r--r--
    u32(s, offset32);
    s += k.name;
    s += extra;
    return s;
}

std::string zip64Ende(std::uint64_t anzahl, std::uint64_t groesse, std::uint64_t offset) {
    std::string s;
    u32(s, SIG_ZIP64_ENDE);
    // Signature and this field, 12 bytes, are not counted: 2 + 2 + 4 + 4 + 4 * 8 = 44.
    u64(s, 44);  // size of the rest of this record
    u16(s, (3 << 8) | 45);
    u16(s, 45);
    u32(s, 0);
    u32(s, 0);
    // Written twice, as entries on this disk and entries in total, which agree in an archive of
    // one part.
    u64(s, anzahl);
    u64(s, anzahl);
    u64(s, groesse);
    u64(s, offset);
    return s;
}

std::string zip64Locator(std::uint64_t offsetZip64Ende) {
    std::string s;
    u32(s, SIG_ZIP64_ORTUNG);
    u32(s, 0);
    u64(s, offsetZip64Ende);
    // Total number of disks, while the disk number above counts from 0.
    u32(s, 1);
    return s;
}

// The narrow parameters leave it to the caller to pass VOLL16 or VOLL32 where a value belongs in
// the ZIP64 end record. The comment may have at most 65535 bytes.
std::string ende(std::uint16_t anzahl, std::uint32_t groesse, std::uint32_t offset,
                 std::string_view kommentar) {
    std::string s;
    u32(s, SIG_ENDE);
    u16(s, 0);
    u16(s, 0);
    u16(s, anzahl);
    u16(s, anzahl);
    u32(s, groesse);
    u32(s, offset);
    u16(s, static_cast<std::uint16_t>(kommentar.size()));
    s += kommentar;
    return s;
}

std::pair<std::uint16_t, std::uint16_t> dosZeitDatum(long long unixZeit) {
    std::time_t t = static_cast<std::time_t>(unixZeit);
    std::tm tm{};
    // A failed conversion or a year before 1980 gives midnight on 1 January 1980, since month and
    // day 0 would be no valid date.
    if (localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) return {0, (0 << 9) | (1 << 5) | 1};
    // Seven bits hold 127 years after 1980; only the year is capped, month and day stay.
    if (tm.tm_year > 207) tm.tm_year = 207;  // DOS years end in 2107
    // Five bits are left for the seconds, so they are stored in steps of two: 13:45:31 becomes
    // 26624 + 1440 + 15 = 28079.
    auto zeit = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    // tm_mon counts from 0 and DOS months from 1: 5 March 2024 becomes 22528 + 96 + 5 = 22629.
    auto datum = static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    return {zeit, datum};
}

}  // namespace rv3d
