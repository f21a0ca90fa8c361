// Opening local project files: system errors, sizes beyond 4 GiB, the directory limit, a file
// that shrinks after it was opened, and copying entries to a writer.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "format/fehlertexte.hpp"
#include "lesedienst/inhaltsverzeichnis.hpp"
#include "lesedienst/kopiere_eintrag.hpp"
#include "lesedienst/lies_bereich.hpp"
#include "lesedienst/oeffne.hpp"
#include "testcontainer.hpp"

namespace {

using testcontainer::Container;

constexpr std::uint64_t MiB = 1048576;
constexpr std::uint64_t GiB = 1024 * MiB;

std::string als_text(const std::vector<std::byte>& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

TEST(OeffneDatei, Systemfehler) {
    testcontainer::Tempordner ordner;
    const auto fehlt = lesedienst::oeffne_datei(ordner.pfad("gibt-es-nicht.rv3d"));
    EXPECT_EQ(fehlt.error(), std::string("Datei kann nicht geöffnet werden: ") + std::strerror(ENOENT));

    const auto ordner_selbst = lesedienst::oeffne_datei(ordner.pfad(""));
    EXPECT_EQ(ordner_selbst.error(), std::string("Lesefehler: ") + std::strerror(EISDIR));

    testcontainer::Bild kurz;
    kurz.groesse = 21;
    const auto zu_kurz = lesedienst::oeffne_datei(testcontainer::schreibe(kurz, ordner.pfad("kurz.rv3d")));
    EXPECT_EQ(zu_kurz.error(), rvformat::TEXT_KEIN_VERZEICHNIS);
}

TEST(OeffneDatei, NameIstDieLetzteKomponente) {
    const std::vector<std::pair<std::string, std::string>> faelle = {
        {"/home/a/Projekt 4711.rv3d", "Projekt 4711.rv3d"},
        {"relativ.rv3d", "relativ.rv3d"},
        {"/home/a/ordner/", "ordner"},
        {"/", ""},
        {"/home/..", ""},
        {"/x/\xff.rv3d", "\xEF\xBF\xBD.rv3d"},
    };
    for (const auto& [pfad, name] : faelle) EXPECT_EQ(lesedienst::letzte_komponente(pfad), name) << pfad;
}

// An entry over 4 GiB (sizes in the ZIP64 extra field) followed by an entry whose local header
// lies beyond 4 GiB (only the offset in the extra field); the file is sparse.
TEST(OeffneDatei, EintragUeberVierGiB) {
    testcontainer::Tempordner ordner;
    Container c;
    c.zip64 = true;
    c.eintraege = {{.name = "manifest.json", .daten = "{}"},
                   {.name = "video/lang.mp4", .daten = "ANFANG", .loch = 5 * GiB, .schluss = "ENDE-DES-VIDEOS"},
                   {.name = "danach.txt", .daten = "hinter der Grenze"}};
    const auto bild = testcontainer::baue(c);
    const auto p = lesedienst::oeffne_datei(testcontainer::schreibe(bild, ordner.pfad("gross.rv3d")));
    ASSERT_TRUE(p) << p.error();
    EXPECT_TRUE(p->zip64);
    EXPECT_EQ(p->groesse, bild.groesse);

    const auto& video = p->eintraege.at("video/lang.mp4");
    EXPECT_EQ(video.groesse, 5 * GiB + 21);
    EXPECT_EQ(video.bekannter_offset(), bild.datenbeginn[1]);
    const auto ende = lesedienst::lies_bereich(p->quelle, *video.bekannter_offset() + video.groesse - 15, 15);
    EXPECT_EQ(als_text(ende.value()), "ENDE-DES-VIDEOS");

    const auto& danach = p->eintraege.at("danach.txt");
    EXPECT_GT(danach.kopf, 4 * GiB);
    EXPECT_EQ(danach.bekannter_offset(), bild.datenbeginn[2]);
    EXPECT_EQ(als_text(lesedienst::lies_bereich(p->quelle, *danach.bekannter_offset(), danach.groesse).value()),
              "hinter der Grenze");
}

// A directory above 256 MiB is refused before anything of it is read, even when the file is
// long enough to hold it.
TEST(OeffneDatei, VerzeichnisUeber256MiB) {
    testcontainer::Tempordner ordner;
    Container c;
    c.eintraege = {{.name = "platz.bin", .loch = 300 * MiB}};
    c.verzeichnis_offset = 0;
    c.verzeichnis_groesse = 256 * MiB + 1;
    const auto p = lesedienst::oeffne_datei(testcontainer::schreibe(testcontainer::baue(c), ordner.pfad("v.rv3d")));
    EXPECT_EQ(p.error(), rvformat::TEXT_ABGESCHNITTEN);
}

TEST(OeffneDatei, DoppelteNamenDerSpaetereGewinnt) {
    testcontainer::Tempordner ordner;
    Container c;
    c.eintraege = {{.name = "project.json", .daten = "erste"}, {.name = "project.json", .daten = "zweite Fassung"}};
    const auto bild = testcontainer::baue(c);
    const auto p = lesedienst::oeffne_datei(testcontainer::schreibe(bild, ordner.pfad("d.rv3d")));
    ASSERT_TRUE(p) << p.error();
    ASSERT_EQ(p->eintraege.size(), 1u);
    EXPECT_EQ(p->eintraege.at("project.json").groesse, 14u);
    EXPECT_EQ(p->eintraege.at("project.json").bekannter_offset(), bild.datenbeginn[1]);
}

class Kopiere : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::size_t i = 0; i < zwanzig.size(); ++i) zwanzig[i] = static_cast<char>(i * 7 % 253);
        Container c;
        c.eintraege = {{.name = "video.mp4", .daten = zwanzig}, {.name = "leer.txt"}, {.name = "klein.txt", .daten = "abc"}};
        pfad = testcontainer::schreibe(testcontainer::baue(c), ordner.pfad("k.rv3d"));
        auto p = lesedienst::oeffne_datei(pfad);
        ASSERT_TRUE(p) << p.error();
        projekt.emplace(std::move(*p));
    }
    testcontainer::Tempordner ordner;
    std::string zwanzig = std::string(20 * MiB, '\0');
    std::string pfad;
    std::optional<lesedienst::Projekt> projekt;
};

TEST_F(Kopiere, InStueckenVonAchtMiB) {
    std::vector<std::size_t> stuecke;
    std::string kopie;
    const auto n = lesedienst::kopiere_eintrag(*projekt, "video.mp4", [&](std::span<const std::byte> b) -> std::expected<void, std::string> {
        stuecke.push_back(b.size());
        kopie.append(reinterpret_cast<const char*>(b.data()), b.size());
        return {};
    });
    ASSERT_TRUE(n) << n.error();
    EXPECT_EQ(*n, 20 * MiB);
    EXPECT_EQ(stuecke, (std::vector<std::size_t>{8 * MiB, 8 * MiB, 4 * MiB}));
    EXPECT_TRUE(kopie == zwanzig);
}

TEST_F(Kopiere, LeerFehltUndSchreibfehler) {
    int aufrufe = 0;
    const auto leer = lesedienst::kopiere_eintrag(*projekt, "leer.txt", [&](std::span<const std::byte>) -> std::expected<void, std::string> {
        ++aufrufe;
        return {};
    });
    EXPECT_EQ(leer.value(), 0u);
    EXPECT_EQ(aufrufe, 0);

    const auto fehlt = lesedienst::kopiere_eintrag(*projekt, "nicht/da.pdf", [](std::span<const std::byte>) -> std::expected<void, std::string> { return {}; });
    EXPECT_EQ(fehlt.error(), "Fehlt in Projektdatei: nicht/da.pdf");

    // a real device that is always full
    const int voll = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(voll, 0);
    const auto r = lesedienst::kopiere_eintrag(*projekt, "klein.txt", [&](std::span<const std::byte> b) -> std::expected<void, std::string> {
        if (::write(voll, b.data(), b.size()) != static_cast<ssize_t>(b.size())) return std::unexpected(std::string(std::strerror(errno)));
        return {};
    });
    ::close(voll);
    EXPECT_EQ(r.error(), std::string("Schreiben fehlgeschlagen: ") + std::strerror(ENOSPC));
}

// A file that becomes shorter after it was opened: reads past its new end fail with the
// reading variant of the truncation text, reads before it still work.
TEST_F(Kopiere, DateiNachDemOeffnenAbgeschnitten) {
    ASSERT_EQ(::truncate(pfad.c_str(), 10 * static_cast<off_t>(MiB)), 0);
    const auto r = lesedienst::kopiere_eintrag(*projekt, "video.mp4", [](std::span<const std::byte>) -> std::expected<void, std::string> { return {}; });
    EXPECT_EQ(r.error(), "Datei ist abgeschnitten (Download unvollständig?)");
    const auto& video = projekt->eintraege.at("video.mp4");
    EXPECT_EQ(lesedienst::lies_bereich(projekt->quelle, *video.bekannter_offset() + 12 * MiB, 1).error(),
              "Datei ist abgeschnitten (Download unvollständig?)");
    EXPECT_EQ(als_text(lesedienst::lies_bereich(projekt->quelle, *video.bekannter_offset(), 100).value()), zwanzig.substr(0, 100));
    EXPECT_TRUE(lesedienst::lies_bereich(projekt->quelle, 1ULL << 62, 0));  // a length of 0 reads nothing
}

// The offset of an entry is found once and kept; a failure leaves it unknown for a retry.
TEST(OffsetVon, EinmalGesetztFehlschlagWiederholbar) {
    testcontainer::Tempordner ordner;
    Container c;
    c.eintraege = {{.name = "a.txt", .daten = "A"}};
    const auto bild = testcontainer::baue(c);
    const std::string pfad = testcontainer::schreibe(bild, ordner.pfad("o.rv3d"));
    auto p = lesedienst::oeffne_datei(pfad);
    ASSERT_TRUE(p) << p.error();
    const auto& e = p->eintraege.at("a.txt");
    // a project whose offsets are not yet known, as for a remote source
    lesedienst::Eintrag unbekannt(e.kopf, e.groesse);
    const int fd = ::open(pfad.c_str(), O_RDWR);
    ASSERT_EQ(::pwrite(fd, "X", 1, 0), 1);  // break the local header signature
    EXPECT_EQ(lesedienst::offset_von(*p, "a.txt", unbekannt).error(), rvformat::text_eintrag_beschaedigt("a.txt"));
    EXPECT_FALSE(unbekannt.bekannter_offset());
    ASSERT_EQ(::pwrite(fd, "P", 1, 0), 1);
    ::close(fd);
    EXPECT_EQ(lesedienst::offset_von(*p, "a.txt", unbekannt).value(), bild.datenbeginn[0]);
    EXPECT_EQ(unbekannt.bekannter_offset(), bild.datenbeginn[0]);
}

}  // namespace
