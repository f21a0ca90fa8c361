// The container layout read from memory: every refusal text, the search window, ZIP64 and the
// extra field rules, with containers written byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "format/fehlertexte.hpp"
#include "format/manifest.hpp"
#include "format/utf8.hpp"
#include "format/verzeichnis.hpp"
#include "testcontainer.hpp"

namespace {

using testcontainer::Container;
using testcontainer::Eintrag;

// Eight bytes, low byte first, as the values in a ZIP64 extra field are stored.
std::string le64(std::uint64_t v) {
    std::string s;
    for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

// Header ID 1 and a two-byte length, then the values. The length's high byte is fixed at zero, so
// the values must stay below 256 bytes; the tests pass 8 or 16.
std::string zip64_block(const std::string& werte) {
    std::string s = {'\x01', '\x00', static_cast<char>(werte.size()), '\x00'};
    return s + werte;
}

// The reader keeps a reference to the string and no copy, so the string must outlive every call of
// the reader.
rvformat::Leser speicher(const std::string& bytes) {
    return [&bytes](std::uint64_t offset, std::span<std::byte> ziel) -> std::expected<void, std::string> {
        // The order matters: the subtraction is only valid once the offset is known to lie within
        // the string. Adding offset and length instead could wrap round and let a huge offset
        // through.
        if (offset > bytes.size() || ziel.size() > bytes.size() - offset) return std::unexpected("zu kurz");
        // An empty span may have no data pointer at all, which memcpy must not be given.
        std::copy_n(reinterpret_cast<const std::byte*>(bytes.data()) + offset, ziel.size(), ziel.data());
        return {};
    };
}

// Passes true so that local headers are read as well and each entry gets its data offset at once.
std::expected<rvformat::Verzeichnis, std::string> indexiere(const std::string& bytes) {
    return rvformat::lies_verzeichnis(speicher(bytes), bytes.size(), true);
}

// The base layout most cases start from. Its local parts take 45, 54 and 1041 bytes, so the
// directory begins at 1140; with 59+58+57 bytes of directory and the 22-byte end record the file
// has 1336 bytes.
Container drei_eintraege() {
    Container c;
    c.eintraege = {{.name = "manifest.json", .daten = "{}"},
                   {.name = "project.json", .daten = "{\"name\":\"x\"}"},
                   {.name = "video/1.mp4", .daten = std::string(1000, 'v')}};
    return c;
}

// A readable container yields exactly the entries written, with their data offsets.
void erwarte_wie_geschrieben(const Container& c) {
    const auto bild = testcontainer::baue(c);
    // A named string, because the reader made from it only refers to it.
    const std::string bytes = testcontainer::als_bytes(bild);
    const auto v = indexiere(bytes);
    ASSERT_TRUE(v) << v.error();
    // A size mismatch must end the check here, before the loop indexes both lists in step.
    ASSERT_EQ(v->eintraege.size(), c.eintraege.size());
    for (std::size_t i = 0; i < c.eintraege.size(); ++i) {
        EXPECT_EQ(v->eintraege[i].name, c.eintraege[i].name);
        EXPECT_EQ(v->eintraege[i].groesse, c.eintraege[i].groesse());
        // The expected offset comes from the writer's own position, not from a second calculation
        // over the headers.
        EXPECT_EQ(v->eintraege[i].offset, bild.datenbeginn[i]) << c.eintraege[i].name;
    }
    EXPECT_EQ(v->zip64, c.zip64);
}

TEST(Verzeichnis, LiestGueltigeVarianten) {
    struct Fall {
        const char* was;
        Container c;
    };
    std::vector<Fall> faelle;
    faelle.push_back({"schlicht", drei_eintraege()});
    {
        Container c = drei_eintraege();
        // Count, size and offset in the plain end record are then only markers, and the real
        // values have to come from the ZIP64 record.
        c.zip64 = true;
        faelle.push_back({"ZIP64-Endsatz mit 0xFFFF im Endsatz", c});
    }
    {
        Container c = drei_eintraege();
        c.eintraege[1].zip64_extra = true;
        faelle.push_back({"ZIP64-Extrafeld bei kleinem Eintrag", c});
    }
    {
        Container c = drei_eintraege();
        // The data now begins 17 bytes later than the central header's lengths suggest.
        c.eintraege[2].lokal_extra = 17;
        faelle.push_back({"lokales Extrafeld länger als das zentrale", c});
    }
    {
        Container c = drei_eintraege();
        // The largest comment its two-byte length field can describe.
        c.kommentar = std::string(65535, 'k');
        faelle.push_back({"Kommentar von 65535 Bytes", c});
    }
    {
        Container c = drei_eintraege();
        // The most bytes after the end record with which it is still found; one more is refused in
        // the next test.
        c.anhang = std::string(65556, 'x');
        faelle.push_back({"65556 Bytes nach dem Endsatz", c});
    }
    // Nothing but the 22-byte end record: a directory of size zero is valid.
    faelle.push_back({"kein Eintrag", Container{}});
    {
        Container c;
        // The first entry has no data, so its data offset equals the position of the next local
        // header.
        c.eintraege = {{.name = "leer.txt"}, {.name = "a", .daten = "A"}};
        faelle.push_back({"leerer Eintrag", c});
    }
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        erwarte_wie_geschrieben(f.c);
    }
}

TEST(Verzeichnis, VerweigertMitDemRichtigenText) {
    struct Fall {
        const char* was;
        Container c;
        std::string text;
    };
    std::vector<Fall> faelle;
    {
        Container c = drei_eintraege();
        c.kommentar = std::string(65535, 'k');
        c.anhang = std::string(22, 'x');  // 65,557 bytes after the end record: one too many
        faelle.push_back({"ein Byte über dem Suchfenster", c, std::string(rvformat::TEXT_KEIN_VERZEICHNIS)});
    }
    {
        Container c = drei_eintraege();
        c.zip64 = true;
        c.zip64_ortung_ziel = 0;  // a local header, not a ZIP64 end record
        faelle.push_back({"ZIP64-Ortung zeigt auf Unsinn", c, std::string(rvformat::TEXT_ZIP64_BESCHAEDIGT)});
    }
    {
        Container c = drei_eintraege();
        // Far behind the end of the 1336-byte file.
        c.verzeichnis_offset = 5000;
        faelle.push_back({"Verzeichnis hinter dem Dateiende", c, std::string(rvformat::TEXT_ABGESCHNITTEN)});
    }
    {
        Container c = drei_eintraege();
        // Needed for the two values below, which the 32-bit fields of the plain end record would
        // cut down.
        c.zip64 = true;
        c.verzeichnis_offset = 0xFFFFFFFFFFFFFF00ULL;
        // The offset is 2^64 minus 256, so adding 512 wraps to 256, which looks like a place
        // inside the file. A plain comparison of the sum would accept it.
        c.verzeichnis_groesse = 0x200;
        faelle.push_back({"Offset plus Größe über 64 Bit", c, std::string(rvformat::TEXT_ABGESCHNITTEN)});
    }
    {
        Container c = drei_eintraege();
        c.verzeichnis_kaputt = true;
        faelle.push_back({"Verzeichniskopf ohne Signatur", c, std::string(rvformat::TEXT_VERZEICHNIS_BESCHAEDIGT)});
    }
    {
        Container c = drei_eintraege();
        // The directory's 174 bytes are used up after three headers, so the fourth has nowhere to
        // come from.
        c.anzahl = 4;
        faelle.push_back({"mehr Köpfe gezählt als da", c, std::string(rvformat::TEXT_VERZEICHNIS_BESCHAEDIGT)});
    }
    {
        Container c = drei_eintraege();
        c.zip64 = true;
        // Only the ZIP64 record has room for this count. It must end in a refusal, not in an
        // attempt to provide space for that many entries.
        c.anzahl = UINT64_MAX;
        faelle.push_back({"Anzahl 2^64-1", c, std::string(rvformat::TEXT_VERZEICHNIS_BESCHAEDIGT)});
    }
    {
        Container c = drei_eintraege();
        // The first header takes 59 bytes and the second would end at 117, beyond the stated 100.
        c.verzeichnis_groesse = 100;  // cuts the second header short
        faelle.push_back({"Kopf läuft über das Verzeichnis", c, std::string(rvformat::TEXT_VERZEICHNIS_BESCHAEDIGT)});
    }
    {
        Container c = drei_eintraege();
        c.eintraege[1].kopf_kaputt = true;
        faelle.push_back({"lokaler Kopf ohne Signatur", c, rvformat::text_eintrag_beschaedigt("project.json")});
    }
    {
        Container c = drei_eintraege();
        c.eintraege[2].methode = 8;
        faelle.push_back({"Deflate im letzten Eintrag", c, rvformat::text_kompression("video/1.mp4")});
    }
    {
        Container c = drei_eintraege();
        c.eintraege[1].methode = 8;
        // Both faults sit in one entry. The compression method, already known from the central
        // header, must be reported before the local header is looked at.
        c.eintraege[1].kopf_kaputt = true;
        faelle.push_back({"Methode vor lokalem Kopf", c, rvformat::text_kompression("project.json")});
    }
    {
        Container c = drei_eintraege();
        // Entries are judged one after the other, so the first entry's broken local header wins
        // although the method of the third could be seen in the directory alone.
        c.eintraege[0].kopf_kaputt = true;
        c.eintraege[2].methode = 8;
        faelle.push_back({"früherer kaputter Kopf vor späterer Kompression", c,
                          rvformat::text_eintrag_beschaedigt("manifest.json")});
    }
    {
        Container c = drei_eintraege();
        // The offset is 2^64 minus 16; adding the 30 bytes of a local header wraps to 14, which
        // would seem to be within the file.
        c.eintraege[2].zentral_extra = zip64_block(le64(0xFFFFFFFFFFFFFFF0ULL));
        // Puts the marker into the 32-bit offset field, without which the value in the extra field
        // would not count.
        c.eintraege[2].kopf_offset = 0xFFFFFFFF;
        faelle.push_back({"Kopf-Offset plus 30 über 64 Bit", c, rvformat::text_eintrag_beschaedigt("video/1.mp4")});
    }
    {
        Container c = drei_eintraege();
        // An offset of 1048576 that needs no ZIP64 but lies beyond the file.
        c.eintraege[0].kopf_offset = 1u << 20;
        faelle.push_back({"Kopf hinter dem Dateiende", c, rvformat::text_eintrag_beschaedigt("manifest.json")});
    }
    {
        Container c = drei_eintraege();
        // size 0xFFFFFFFF in the header, 2^64-1 in the extra field: offset + size overflows
        c.eintraege[2].zentral_extra = zip64_block(le64(UINT64_MAX) + le64(UINT64_MAX));
        // Both size fields get the marker, so the two values above apply. The data starts at 140,
        // and 140 plus 2^64-1 wraps to 139, again a harmless-looking end.
        c.eintraege[2].zentral_groesse32 = 0xFFFFFFFF;
        faelle.push_back({"Größe über 64 Bit", c, rvformat::text_ueber_dateiende("video/1.mp4")});
    }
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        const std::string bytes = testcontainer::als_bytes(testcontainer::baue(f.c));
        const auto v = indexiere(bytes);
        // The error text may only be read when there is no value.
        ASSERT_FALSE(v);
        EXPECT_EQ(v.error(), f.text);
    }
}

// Entries whose sizes are not marked 0xFFFFFFFF keep them even when an extra field is there.
TEST(Verzeichnis, Zip64ExtrafeldNimmtNurMarkierteFelder) {
    Container c = drei_eintraege();
    // A first build just to learn where the third local header lies. The changes below touch only
    // the central directory, which comes after all local parts, so that position still holds in
    // the second build.
    const auto bild0 = testcontainer::baue(c);
    // only the header offset is marked: the block holds that one value alone, after an unknown block
    c.eintraege[2].kopf_offset = 0xFFFFFFFF;
    // A block with a foreign ID and five bytes of content, which the reader must step over by its
    // length to reach the ZIP64 block.
    const std::string fremd = {'\x55', '\x54', '\x05', '\x00', 'a', 'b', 'c', 'd', 'e'};
    // the header offset of entry 2 in the unchanged layout
    const std::uint64_t kopf2 = bild0.datenbeginn[2] - 30 - c.eintraege[2].name.size();
    c.eintraege[2].zentral_extra = fremd + zip64_block(le64(kopf2));
    const auto bild = testcontainer::baue(c);
    const std::string bytes = testcontainer::als_bytes(bild);
    const auto v = indexiere(bytes);
    ASSERT_TRUE(v) << v.error();
    // The size must come from the 32-bit field; taking the block's first value as a size would
    // give 99.
    EXPECT_EQ(v->eintraege[2].groesse, 1000u);
    EXPECT_EQ(v->eintraege[2].offset, bild.datenbeginn[2]);
}

TEST(Verzeichnis, KurzeDateienUndFruehesEnde) {
    // One byte less than the smallest end record; the next case is long enough but has no
    // signature.
    EXPECT_EQ(indexiere(std::string(21, '\0')).error(), rvformat::TEXT_KEIN_VERZEICHNIS);
    EXPECT_EQ(indexiere(std::string(22, '\0')).error(), rvformat::TEXT_KEIN_VERZEICHNIS);
    // An end record near the start: there is no room for a locator, so none is looked for,
    // even when the bytes before it look like one.
    std::string bytes = "PK\x06\x07xyz";
    // The end record now begins at byte 7, while a locator before it would need 20 bytes.
    bytes += testcontainer::als_bytes(testcontainer::baue(Container{}));
    const auto v = indexiere(bytes);
    ASSERT_TRUE(v) << v.error();
    EXPECT_TRUE(v->eintraege.empty());
    EXPECT_FALSE(v->zip64);
}

// A repeated name appears twice, in directory order; the table keeps the later one.
TEST(Verzeichnis, DoppelteNamenInVerzeichnisreihenfolge) {
    Container c;
    // The contents differ in length, 5 and 7 bytes, so the size tells the two entries apart.
    c.eintraege = {{.name = "a.txt", .daten = "erste"}, {.name = "a.txt", .daten = "zweite!"}};
    const auto v = indexiere(testcontainer::als_bytes(testcontainer::baue(c)));
    ASSERT_TRUE(v) << v.error();
    ASSERT_EQ(v->eintraege.size(), 2u);
    EXPECT_EQ(v->eintraege[1].groesse, 7u);
}

// An empty entry may begin exactly at the end of the file.
TEST(Verzeichnis, LeererEintragAmDateiende) {
    Container c;
    c.eintraege = {{.name = "z"}};
    // Built once only for its size, 31+47+22 = 100 bytes. The trailing header will begin there,
    // and the new offset has the same field width, so nothing shifts.
    const auto probe = testcontainer::baue(c);
    // a local header for "z" (no data) as the file's last 31 bytes, after the end record
    std::string kopf = {'P', 'K', '\x03', '\x04'};
    // Zeros for the fields up to byte 26, where the name length follows.
    kopf += std::string(22, '\0');
    // Name length 1 and extra length 0. The explicit count of 4 is needed because the literal
    // contains zero bytes.
    kopf += std::string("\x01\x00\x00\x00", 4);
    kopf += "z";
    c.anhang = kopf;
    c.eintraege[0].kopf_offset = probe.groesse;
    const std::string bytes = testcontainer::als_bytes(testcontainer::baue(c));
    const auto v = indexiere(bytes);
    ASSERT_TRUE(v) << v.error();
    // The header at 100 with its 30 fixed bytes and a one-byte name ends at 131, exactly the file
    // size; with no data to follow, this is still within bounds.
    EXPECT_EQ(v->eintraege[0].offset, bytes.size());
}

// Without reading local headers (a remote source) the offsets stay unknown and the damaged
// header is not noticed at open.
TEST(Verzeichnis, OhneLokaleKoepfe) {
    Container c = drei_eintraege();
    c.eintraege[1].kopf_kaputt = true;
    const std::string bytes = testcontainer::als_bytes(testcontainer::baue(c));
    const auto v = rvformat::lies_verzeichnis(speicher(bytes), bytes.size(), false);
    ASSERT_TRUE(v) << v.error();
    for (const auto& e : v->eintraege) EXPECT_FALSE(e.offset);
    // The data offset can be fetched later for a single entry from its header position, and only
    // then does the broken signature show.
    const auto d = rvformat::datenbeginn(speicher(bytes), "project.json", v->eintraege[1].kopf,
                                         v->eintraege[1].groesse, bytes.size());
    EXPECT_EQ(d.error(), rvformat::text_eintrag_beschaedigt("project.json"));
}

TEST(Verzeichnis, NamenWerdenAlsTextGelesen) {
    Container c;
    c.eintraege = {{.name = "fotos/\xff\xfe.jpg", .daten = "x"}};
    const auto v = indexiere(testcontainer::als_bytes(testcontainer::baue(c)));
    ASSERT_TRUE(v) << v.error();
    // Two invalid bytes become two replacement characters, three bytes each, and the entry is
    // kept.
    EXPECT_EQ(v->eintraege[0].name, "fotos/\xEF\xBF\xBD\xEF\xBF\xBD.jpg");
}

TEST(Utf8, ErsetztUngueltigeFolgen) {
    struct Fall {
        std::string roh, text;
    };
    // U+FFFD in UTF-8, the character that stands in for invalid input.
    const std::string R = "\xEF\xBF\xBD";
    const std::vector<Fall> faelle = {
        {"Schacht ä€𝄞", "Schacht ä€𝄞"},
        {"a\xff" "b", "a" + R + "b"},
        {"\xe2\x82", R},                     // cut short: one replacement
        {"\xe2\x82x", R + "x"},
        {"\xf0\x80\x80\x80", R + R + R + R},  // overlong
        {"\xed\xa0\x80", R + R + R},          // surrogate
        {"\xf4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
        {"\xc0\xaf", R + R},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(rvformat::als_text(f.roh), f.text) << f.roh;
        // Valid input must come back unchanged, so comparing input with expected text also yields
        // the expected answer of the validity check.
        EXPECT_EQ(rvformat::ist_utf8(f.roh), f.roh == f.text) << f.roh;
    }
}

TEST(Manifest, FormatUndVersion) {
    struct Fall {
        std::string json;
        std::string fehler;  // empty: accepted
    };
    // Versions below 1 pass, as text or as a number, and so do a missing or unreadable version.
    // From 1 on the message repeats the version as written. A missing or different format, or a
    // document that is no object, is refused.
    const std::vector<Fall> faelle = {
        {R"({"format":"rv3d","formatVersion":"0.9"})", ""},
        {R"({"format":"rv3d","formatVersion":"1.0"})", "Diese Datei hat Formatversion 1.0. Bitte Viewer aktualisieren."},
        {R"({"format":"rv3d","formatVersion":"12"})", "Diese Datei hat Formatversion 12. Bitte Viewer aktualisieren."},
        {R"({"format":"rv3d","formatVersion":2})", "Diese Datei hat Formatversion 2. Bitte Viewer aktualisieren."},
        {R"({"format":"rv3d","formatVersion":0.3})", ""},
        {R"({"format":"rv3d"})", ""},
        {R"({"format":"rv3d","formatVersion":"neu"})", ""},
        {R"({"format":"zip","formatVersion":"0.1"})", "Keine Rovena-Projektdatei"},
        {R"({"formatVersion":"0.1"})", "Keine Rovena-Projektdatei"},
        {R"([1,2])", "Keine Rovena-Projektdatei"},
    };
    for (const auto& f : faelle) {
        const auto m = rvformat::lies_manifest(f.json);
        if (f.fehler.empty())
            EXPECT_TRUE(m) << f.json << ": " << m.error();
        else
            EXPECT_EQ(m.error(), f.fehler) << f.json;
    }
}

TEST(Manifest, LiestDateienUndMeldetJsonFehler) {
    // Two adjacent literals form one text. The first file has a single hash, the second a list of
    // block hashes: 9000000 bytes in blocks of 8388608 make two.
    const auto m = rvformat::lies_manifest(
        R"({"format":"rv3d","formatVersion":"0.3","blockGroesse":8388608,"dateien":[)"
        R"({"pfad":"project.json","groesse":12,"sha256":"ab"},{"pfad":"v.mp4","groesse":9000000,"bloecke":["a","b"]}]})");
    ASSERT_TRUE(m) << m.error();
    // Checked before the entries are indexed.
    ASSERT_EQ(m->dateien.size(), 2u);
    EXPECT_EQ(m->dateien[0].sha256, "ab");
    EXPECT_EQ(m->dateien[1].groesse, 9000000u);
    EXPECT_EQ(m->dateien[1].bloecke->size(), 2u);
    EXPECT_EQ(m->blockGroesse, 8388608u);

    // Cut off after a key: the parser's own message must come through here, not the text for a
    // foreign format.
    const auto kaputt = rvformat::lies_manifest("{\"format\": ");
    ASSERT_FALSE(kaputt);
    EXPECT_NE(kaputt.error().find("parse error"), std::string::npos) << kaputt.error();
}

}  // namespace
