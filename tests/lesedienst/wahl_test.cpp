// Selection and open project: where the selection comes from, that an open happens once per
// selection (also when threads race for it), and that an old project stays readable.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <latch>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

#include "format/fehlertexte.hpp"
#include "lesedienst/kopiere_eintrag.hpp"
#include "lesedienst/oeffne.hpp"
#include "lesedienst/wahl.hpp"
#include "testcontainer.hpp"

namespace {

using lesedienst::wahl;
using testcontainer::Container;

std::string schreibe_projekt(const testcontainer::Tempordner& ordner, const std::string& name,
                             const std::string& inhalt = "inhalt") {
    Container c;
    c.eintraege = {{.name = "manifest.json", .daten = "{}"}, {.name = "daten.bin", .daten = inhalt}};
    return testcontainer::schreibe(testcontainer::baue(c), ordner.pfad(name));
}

std::string kopie(const lesedienst::Projekt& p, const std::string& name) {
    std::string aus;
    const auto r = lesedienst::kopiere_eintrag(p, name, [&](std::span<const std::byte> b) -> std::expected<void, std::string> {
        aus.append(reinterpret_cast<const char*>(b.data()), b.size());
        return {};
    });
    return r ? aus : "FEHLER: " + r.error();
}

TEST(Wahl, OhneAuswahlUndOhneArgumentNichts) {
    EXPECT_EQ(wahl(), nullptr);
    lesedienst::setze_argumente({"--verbose", "-"});
    EXPECT_EQ(wahl(), nullptr);
}

TEST(Wahl, ErstesArgumentOhneStrich) {
    testcontainer::Tempordner ordner;
    const std::string pfad = schreibe_projekt(ordner, "a.rv3d");
    lesedienst::setze_argumente({"--fenster", pfad, "/anderes.rv3d"});
    const auto o = wahl();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->kennung, pfad);
    ASSERT_TRUE(o->ergebnis) << o->ergebnis.error();
    EXPECT_EQ(o->ergebnis->name, "a.rv3d");
    EXPECT_EQ(wahl(), o);  // the same open project, not a new open
}

TEST(Wahl, AuswahlGehtDenArgumentenVor) {
    testcontainer::Tempordner ordner;
    const std::string a = schreibe_projekt(ordner, "a.rv3d");
    const std::string b = schreibe_projekt(ordner, "b.rv3d");
    lesedienst::setze_argumente({a});
    lesedienst::waehle_datei(b);
    EXPECT_EQ(wahl()->kennung, b);
}

TEST(Wahl, LinksWerdenAbgelehnt) {
    lesedienst::setze_argumente({"rovena://oeffnen?url=https%3A%2F%2Fportal.example%2Fp.rv3d"});
    const auto o = wahl();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->kennung, "rovena://oeffnen?url=https%3A%2F%2Fportal.example%2Fp.rv3d");
    EXPECT_EQ(o->ergebnis.error(), lesedienst::TEXT_LINK_ABGELEHNT);

    lesedienst::waehle_link("rovena://oeffnen?url=x");
    EXPECT_EQ(wahl()->ergebnis.error(), lesedienst::TEXT_LINK_ABGELEHNT);
    EXPECT_EQ(wahl()->kennung, "rovena://oeffnen?url=x");
}

// A failed open is kept: no new attempt until the selection changes or the slot is emptied.
TEST(Wahl, FehlschlagBleibtBisZurNeuenWahl) {
    testcontainer::Tempordner ordner;
    const std::string pfad = ordner.pfad("spaeter.rv3d");
    lesedienst::waehle_datei(pfad);
    const auto erst = wahl();
    ASSERT_FALSE(erst->ergebnis);
    EXPECT_EQ(erst->ergebnis.error(), std::string("Datei kann nicht geöffnet werden: ") + std::strerror(ENOENT));

    schreibe_projekt(ordner, "spaeter.rv3d");
    EXPECT_EQ(wahl(), erst);

    lesedienst::vergiss_offen();
    const auto neu = wahl();
    EXPECT_NE(neu, erst);
    EXPECT_TRUE(neu->ergebnis);
}

// A new selection replaces the open project; a request still holding the old one reads on,
// even after the old file was deleted.
TEST(Wahl, AltesProjektBleibtLesbar) {
    testcontainer::Tempordner ordner;
    const std::string a = schreibe_projekt(ordner, "a.rv3d", "AAAA");
    const std::string b = schreibe_projekt(ordner, "b.rv3d", "BBBB");
    lesedienst::waehle_datei(a);
    const auto alt = wahl();
    lesedienst::waehle_datei(b);
    const auto neu = wahl();
    ASSERT_NE(alt, neu);
    EXPECT_EQ(neu->kennung, b);
    EXPECT_EQ(lesedienst::GEOEFFNET.offen, neu);
    ASSERT_EQ(::unlink(a.c_str()), 0);
    EXPECT_EQ(kopie(*alt->ergebnis, "daten.bin"), "AAAA");
    EXPECT_EQ(kopie(*neu->ergebnis, "daten.bin"), "BBBB");
}

// A file name that is not UTF-8 still opens; only its text forms (kennung, name) are replaced.
TEST(Wahl, PfadAusBytesAusserhalbVonUtf8) {
    testcontainer::Tempordner ordner;
    const std::string pfad = schreibe_projekt(ordner, "projekt-\xff.rv3d");
    lesedienst::setze_argumente({pfad});
    const auto o = wahl();
    ASSERT_TRUE(o->ergebnis) << o->ergebnis.error();
    EXPECT_EQ(o->ergebnis->name, "projekt-\xEF\xBF\xBD.rv3d");
    EXPECT_EQ(o->kennung, ordner.pfad("projekt-\xEF\xBF\xBD.rv3d"));
}

// Threads that call wahl while the project is being opened wait and share the one open: the
// file is opened (and indexed) once, counted by the kernel's own open events.
TEST(Wahl, GleichzeitigeAufrufeOeffnenEinmal) {
    testcontainer::Tempordner ordner;
    Container c;
    for (int i = 0; i < 30000; ++i) c.eintraege.push_back({.name = "fotos/" + std::to_string(i) + ".jpg", .daten = "x"});
    const std::string pfad = testcontainer::schreibe(testcontainer::baue(c), ordner.pfad("viele.rv3d"));

    const int beobachter = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(beobachter, 0);
    ASSERT_GE(::inotify_add_watch(beobachter, pfad.c_str(), IN_OPEN), 0);

    lesedienst::waehle_datei(pfad);
    constexpr int N = 8;
    std::latch start(N);
    std::vector<std::shared_ptr<const lesedienst::Offen>> ergebnisse(N);
    std::vector<std::thread> threads;
    for (int i = 0; i < N; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            ergebnisse[i] = wahl();
        });
    for (auto& t : threads) t.join();

    for (const auto& e : ergebnisse) EXPECT_EQ(e.get(), ergebnisse[0].get());
    ASSERT_TRUE(ergebnisse[0]->ergebnis) << ergebnisse[0]->ergebnis.error();
    EXPECT_EQ(ergebnisse[0]->ergebnis->eintraege.size(), 30000u);

    int oeffnungen = 0;
    alignas(inotify_event) char puffer[4096];
    for (ssize_t n; (n = ::read(beobachter, puffer, sizeof puffer)) > 0;)
        for (char* p = puffer; p < puffer + n;) {
            const auto* ereignis = reinterpret_cast<const inotify_event*>(p);
            if (ereignis->mask & IN_OPEN) ++oeffnungen;
            p += sizeof(inotify_event) + ereignis->len;
        }
    ::close(beobachter);
    EXPECT_EQ(oeffnungen, 1);
}

}  // namespace

// The page decides about every project the host opened for it. Until it has accepted one, the
// project it accepted before is held; a refusal brings that one back, and an answer about an
// open that a newer one has replaced changes nothing.
class Ablehnung : public ::testing::Test {
public:
    void SetUp() override {
        lesedienst::setze_argumente({});
        lesedienst::GEWAEHLT.wahl.reset();
        lesedienst::GEOEFFNET.offen.reset();
        lesedienst::GEOEFFNET.gezeigt.reset();
        lesedienst::GEOEFFNET.angenommen.reset();
        a = schreibe_projekt(ordner, "a.rv3d", "AAAA");
        b = schreibe_projekt(ordner, "b.rv3d", "BBBB");
        c = schreibe_projekt(ordner, "c.rv3d", "CCCC");
    }
    // A hand-over as the window makes it: forget, select, and the page's index opens it.
    std::shared_ptr<const lesedienst::Offen> uebergib(const std::string& pfad, bool oeffnen = true) {
        lesedienst::vergiss_offen();
        lesedienst::waehle_datei(pfad);
        return oeffnen ? wahl() : nullptr;
    }
    testcontainer::Tempordner ordner;
    std::string a, b, c;
};

TEST_F(Ablehnung, AbgelehntesProjektGibtDasVorigeZurueck) {
    const auto alt = uebergib(a);
    lesedienst::nimm_an(alt->oeffnung);
    const auto neu = uebergib(b);
    ASSERT_TRUE(neu->ergebnis);
    EXPECT_EQ(lesedienst::gezeigt(), neu);

    const auto r = lesedienst::lehne_ab(neu->oeffnung);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->projekt, alt);
    EXPECT_TRUE(r->titel);
    // The previous project is open and selected again, as it was: not opened anew.
    EXPECT_EQ(wahl(), alt);
    EXPECT_EQ(lesedienst::gezeigt(), alt);
    EXPECT_EQ(lesedienst::gewaehlte_kennung(), a);
    EXPECT_EQ(kopie(*wahl()->ergebnis, "daten.bin"), "AAAA");
    // A second refusal of the same open, or one after the page accepted, does nothing.
    EXPECT_FALSE(lesedienst::lehne_ab(neu->oeffnung));
    lesedienst::nimm_an(alt->oeffnung);
    EXPECT_FALSE(lesedienst::lehne_ab(alt->oeffnung));
    EXPECT_EQ(wahl(), alt);
}

TEST_F(Ablehnung, AnnahmeGibtDasVorigeFrei) {
    std::weak_ptr<const lesedienst::Offen> alt = uebergib(a);
    lesedienst::nimm_an(alt.lock()->oeffnung);
    const auto neu = uebergib(b);
    EXPECT_FALSE(alt.expired());  // held for a refusal
    lesedienst::nimm_an(neu->oeffnung);
    EXPECT_TRUE(alt.expired());
    EXPECT_FALSE(lesedienst::lehne_ab(neu->oeffnung));
    EXPECT_EQ(wahl(), neu);
}

// Refusals that arrive when the window has moved on since the refused open.
TEST_F(Ablehnung, SpaeteAblehnung) {
    struct Fall {
        const char* was;
        // after a accepted and b opened: what happened before b's refusal arrives
        std::function<void(Ablehnung&)> dazwischen;
        bool zurueck;        // the shown project goes back to a
        bool titel;          // the window's title is to name it
        std::string danach;  // the selection afterwards
    };
    const std::vector<Fall> faelle = {
        {"neue Übergabe, schon geöffnet", [](Ablehnung& t) { t.uebergib(t.c); }, false, false, c},
        {"dieselbe Datei noch einmal übergeben", [](Ablehnung& t) { t.uebergib(t.b); }, false, false, b},
        {"neue Übergabe, noch nicht geöffnet", [](Ablehnung& t) { t.uebergib(t.c, false); }, true, false, c},
        {"neue Übergabe, die nicht öffnet", [](Ablehnung& t) { t.uebergib(t.ordner.pfad("fehlt.rv3d")); }, true, true,
         ordner.pfad("fehlt.rv3d")},
    };
    for (const auto& fall : faelle) {
        SetUp();
        const auto alt = uebergib(a);
        lesedienst::nimm_an(alt->oeffnung);
        const auto abgelehnt = uebergib(b);
        fall.dazwischen(*this);
        const auto r = lesedienst::lehne_ab(abgelehnt->oeffnung);
        EXPECT_EQ(r.has_value(), fall.zurueck) << fall.was;
        if (r) {
            EXPECT_EQ(r->projekt, alt) << fall.was;
            EXPECT_EQ(r->titel, fall.titel) << fall.was;
            EXPECT_EQ(lesedienst::gezeigt(), alt) << fall.was;
        }
        EXPECT_EQ(lesedienst::gewaehlte_kennung(), fall.danach) << fall.was;
        EXPECT_EQ(wahl()->kennung, fall.danach) << fall.was;
    }
}

TEST_F(Ablehnung, ErstesProjektAbgelehnt) {
    const auto erstes = uebergib(a);
    const auto r = lesedienst::lehne_ab(erstes->oeffnung);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->projekt, nullptr);  // the page shows nothing: the title names the product
    EXPECT_TRUE(r->titel);
    EXPECT_EQ(lesedienst::gezeigt(), nullptr);
    EXPECT_EQ(wahl(), erstes);
}
