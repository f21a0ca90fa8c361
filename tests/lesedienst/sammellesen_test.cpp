// Opening a local project with its local headers read in batches: the same table and the
// same refusal as a walk entry by entry, across batch borders, for a file cut short after it
// was opened, and the ring itself on pieces at and past the file's end.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "format/fehlertexte.hpp"
#include "format/verzeichnis.hpp"
#include "lesedienst/inhaltsverzeichnis.hpp"
#include "lesedienst/lies_bereich.hpp"
#include "lesedienst/sammellesen.hpp"
#include "testcontainer.hpp"

namespace {

using testcontainer::Container;

// Enough entries to cross both the ring's depth and the batch size of the index.
Container viele_eintraege(std::size_t n) {
    Container c;
    for (std::size_t i = 0; i < n; ++i)
        c.eintraege.push_back({.name = "fotos/" + std::to_string(i) + ".jpg", .daten = std::string(i % 7, 'f')});
    return c;
}

struct Offene {
    testcontainer::Tempordner ordner;
    lesedienst::Datenquelle quelle;
    std::uint64_t groesse = 0;
};

// The container as a real file, opened for reading.
std::unique_ptr<Offene> als_datei(const testcontainer::Bild& bild) {
    auto o = std::make_unique<Offene>();
    const std::string pfad = testcontainer::schreibe(bild, o->ordner.pfad("p.rv3d"));
    const int fd = ::open(pfad.c_str(), O_RDWR | O_CLOEXEC);
    o->quelle = lesedienst::Datei{std::make_shared<const lesedienst::Dateihandle>(fd)};
    o->groesse = bild.groesse;
    return o;
}

std::expected<rvformat::Verzeichnis, std::string> einzeln_gelesen(const Offene& o) {
    return rvformat::lies_verzeichnis(lesedienst::leser_von(o.quelle), o.groesse, true);
}

TEST(Sammellesen, GleicheTabelleWieEinzeln) {
    const Container c = viele_eintraege(5000);
    const auto bild = testcontainer::baue(c);
    const auto o = als_datei(bild);
    const auto projekt = lesedienst::lies_inhaltsverzeichnis(o->quelle, o->groesse, "p.rv3d");
    ASSERT_TRUE(projekt) << projekt.error();
    ASSERT_EQ(projekt->eintraege.size(), c.eintraege.size());
    for (std::size_t i = 0; i < c.eintraege.size(); ++i) {
        const auto& e = projekt->eintraege.at(c.eintraege[i].name);
        ASSERT_EQ(e.bekannter_offset(), bild.datenbeginn[i]) << c.eintraege[i].name;
        ASSERT_EQ(e.groesse, c.eintraege[i].groesse());
    }
}

// The refusal a walk entry by entry meets first, wherever the faults lie in the batches.
TEST(Sammellesen, ErsteVerweigerungInVerzeichnisreihenfolge) {
    struct Fall {
        const char* was;
        std::vector<std::size_t> kopf_kaputt;
        std::vector<std::size_t> komprimiert;
        bool verzeichnis_zu_kurz = false;
        std::string text;
    };
    const std::vector<Fall> faelle = {
        {"kaputter Kopf im zweiten Stapel vor späterer Kompression", {4500}, {4800}, false,
         rvformat::text_eintrag_beschaedigt("fotos/4500.jpg")},
        {"Kompression vor späterem kaputtem Kopf", {4900}, {4800}, false, rvformat::text_kompression("fotos/4800.jpg")},
        {"zwei kaputte Köpfe in einem Ring: der frühere", {300, 260}, {}, false,
         rvformat::text_eintrag_beschaedigt("fotos/260.jpg")},
        {"kaputter Kopf vor kaputtem Verzeichnis", {10}, {}, true, rvformat::text_eintrag_beschaedigt("fotos/10.jpg")},
        {"kaputtes Verzeichnis nach heilen Köpfen", {}, {}, true, std::string(rvformat::TEXT_VERZEICHNIS_BESCHAEDIGT)},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        Container c = viele_eintraege(5000);
        for (const auto i : f.kopf_kaputt) c.eintraege[i].kopf_kaputt = true;
        for (const auto i : f.komprimiert) c.eintraege[i].methode = 8;
        if (f.verzeichnis_zu_kurz) c.anzahl = 5001;
        const auto o = als_datei(testcontainer::baue(c));
        const auto projekt = lesedienst::lies_inhaltsverzeichnis(o->quelle, o->groesse, "p.rv3d");
        ASSERT_FALSE(projekt);
        EXPECT_EQ(projekt.error(), f.text);
        EXPECT_EQ(einzeln_gelesen(*o).error(), f.text);
    }
}

// Cut short after it was opened: the headers past the new end come back short from the ring
// and are read again singly, which names the truncation.
TEST(Sammellesen, NachDemOeffnenAbgeschnitten) {
    const auto bild = testcontainer::baue(viele_eintraege(3000));
    const auto o = als_datei(bild);
    const int fd = std::get<lesedienst::Datei>(o->quelle).handle->fd();
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(bild.datenbeginn[2000])), 0);
    const auto projekt = lesedienst::lies_inhaltsverzeichnis(o->quelle, o->groesse, "p.rv3d");
    ASSERT_FALSE(projekt);
    EXPECT_EQ(projekt.error(), lesedienst::TEXT_LESEN_ABGESCHNITTEN);
}

TEST(Sammellesen, RingMarktNurGanzeStuecke) {
    testcontainer::Bild bild;
    bild.stuecke = {{0, "0123456789abcdefghij"}};
    bild.groesse = 20;
    const auto o = als_datei(bild);
    const int fd = std::get<lesedienst::Datei>(o->quelle).handle->fd();
    std::vector<std::byte> puffer(4 * 5);
    const std::span<std::byte> p(puffer);
    std::vector<rvformat::Lesung> stuecke = {
        {0, p.subspan(0, 5), std::nullopt},   // whole
        {15, p.subspan(5, 5), std::nullopt},  // ends at the file's end
        {18, p.subspan(10, 5), std::nullopt}, // runs past it
        {40, p.subspan(15, 5), std::nullopt}, // lies past it
    };
    const auto fertig = lesedienst::lies_im_ring(fd, stuecke);
    if (fertig.empty()) GTEST_SKIP() << "io_uring ist auf diesem System nicht verfügbar";
    EXPECT_EQ(fertig, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(puffer.data()), 10), "01234fghij");

    // The batch reader finishes the pieces the ring left, with the single read's text.
    lesedienst::sammelleser_von(o->quelle)(stuecke);
    EXPECT_FALSE(stuecke[0].fehler);
    EXPECT_FALSE(stuecke[1].fehler);
    EXPECT_EQ(stuecke[2].fehler, lesedienst::TEXT_LESEN_ABGESCHNITTEN);
    EXPECT_EQ(stuecke[3].fehler, lesedienst::TEXT_LESEN_ABGESCHNITTEN);
}

}  // namespace
