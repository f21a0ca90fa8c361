// Opening local project files: system errors, what is not a regular file, sizes beyond 4 GiB,
// the directory limit, a file that shrinks or is rewritten after it was opened, and copying
// entries to a writer.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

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

    testcontainer::Bild kurz;
    kurz.groesse = 21;
    const auto zu_kurz = lesedienst::oeffne_datei(testcontainer::schreibe(kurz, ordner.pfad("kurz.rv3d")));
    EXPECT_EQ(zu_kurz.error(), rvformat::TEXT_KEIN_VERZEICHNIS);
}

// What is not a regular file is refused at once. A named pipe used to block the open for
// ever, waiting for a writer, while the open-project lock was held.
TEST(OeffneDatei, KeineRegulaereDatei) {
    testcontainer::Tempordner ordner;
    const std::string pipe = ordner.pfad("pipe.rv3d");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& pfad : {ordner.pfad(""), pipe, std::string("/dev/null")}) {
        std::promise<std::expected<lesedienst::Projekt, std::string>> versprochen;
        auto ergebnis = versprochen.get_future();
        std::thread([&versprochen, pfad] { versprochen.set_value(lesedienst::oeffne_datei(pfad)); }).detach();
        if (ergebnis.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << pfad << ": das Öffnen wartet noch nach 10 s";
            ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));  // a writer ends the wait
            ergebnis.wait();
            continue;
        }
        const auto r = ergebnis.get();
        ASSERT_FALSE(r) << pfad;
        EXPECT_EQ(r.error(), lesedienst::TEXT_KEINE_DATEI) << pfad;
    }
}

// Another project copied over the open one keeps the inode. Its bytes must not come out under
// the old entry table: every read of the old project fails with its own text.
TEST(OeffneDatei, AmOrtUeberschrieben) {
    testcontainer::Tempordner ordner;
    Container alt, neu;
    alt.eintraege = {{.name = "a.txt", .daten = "alter Inhalt A"}, {.name = "b.txt", .daten = "alter Inhalt B"}};
    neu.eintraege = {{.name = "a.txt", .daten = "NEUER INHALT A"}, {.name = "b.txt", .daten = "NEUER INHALT B"}};
    const std::string pfad = testcontainer::schreibe(testcontainer::baue(alt), ordner.pfad("offen.rv3d"));
    // A project file is older than the moment it is opened; without this the copy below could
    // fall into the same tick of the file system's clock.
    const timeval gestern[2] = {{::time(nullptr) - 86400, 0}, {::time(nullptr) - 86400, 0}};
    ASSERT_EQ(::utimes(pfad.c_str(), gestern), 0);
    auto p = lesedienst::oeffne_datei(pfad);
    ASSERT_TRUE(p) << p.error();
    const auto& a = p->eintraege.at("a.txt");
    EXPECT_EQ(als_text(lesedienst::lies_bereich(p->quelle, *a.bekannter_offset(), 14).value()), "alter Inhalt A");

    // As cp does it: truncate, then write; same size, same layout.
    const std::string bytes = testcontainer::als_bytes(testcontainer::baue(neu));
    const int fd = ::open(pfad.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    const auto gelesen = lesedienst::lies_bereich(p->quelle, *a.bekannter_offset(), 14);
    ASSERT_FALSE(gelesen) << als_text(*gelesen);
    EXPECT_EQ(gelesen.error(), lesedienst::TEXT_DATEI_VERAENDERT);
    const auto kopie = lesedienst::kopiere_eintrag(*p, "b.txt", [](std::span<const std::byte>) -> std::expected<void, std::string> { return {}; });
    ASSERT_FALSE(kopie);
    EXPECT_EQ(kopie.error(), lesedienst::TEXT_DATEI_VERAENDERT);

    // Opened afresh, the new project reads as itself.
    auto wieder = lesedienst::oeffne_datei(pfad);
    ASSERT_TRUE(wieder) << wieder.error();
    EXPECT_EQ(als_text(lesedienst::lies_bereich(wieder->quelle, *wieder->eintraege.at("a.txt").bekannter_offset(), 14).value()),
              "NEUER INHALT A");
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

// A file that becomes shorter after it was opened: reads fail with the reading variant of the
// truncation text, past its new end and before it, as it is no longer the file that was opened.
TEST_F(Kopiere, DateiNachDemOeffnenAbgeschnitten) {
    ASSERT_EQ(::truncate(pfad.c_str(), 10 * static_cast<off_t>(MiB)), 0);
    const auto r = lesedienst::kopiere_eintrag(*projekt, "video.mp4", [](std::span<const std::byte>) -> std::expected<void, std::string> { return {}; });
    EXPECT_EQ(r.error(), "Datei ist abgeschnitten (Download unvollständig?)");
    const auto& video = projekt->eintraege.at("video.mp4");
    EXPECT_EQ(lesedienst::lies_bereich(projekt->quelle, *video.bekannter_offset() + 12 * MiB, 1).error(),
              "Datei ist abgeschnitten (Download unvollständig?)");
    EXPECT_EQ(lesedienst::lies_bereich(projekt->quelle, *video.bekannter_offset(), 100).error(),
              "Datei ist abgeschnitten (Download unvollständig?)");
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
    testcontainer::flicke(pfad, 0, "X");  // break the local header signature
    EXPECT_EQ(lesedienst::offset_von(*p, "a.txt", unbekannt).error(), rvformat::text_eintrag_beschaedigt("a.txt"));
    EXPECT_FALSE(unbekannt.bekannter_offset());
    testcontainer::flicke(pfad, 0, "P");
    EXPECT_EQ(lesedienst::offset_von(*p, "a.txt", unbekannt).value(), bild.datenbeginn[0]);
    EXPECT_EQ(unbekannt.bekannter_offset(), bild.datenbeginn[0]);
}

}  // namespace
