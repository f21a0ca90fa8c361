// The run-event handler and the title thread, with a recording stand-in for the window and
// the real selection slots of the reading service.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lesedienst/wahl.hpp"
#include "start/uebergabe_ereignis.hpp"

namespace {

class Aufzeichnendes final : public shell::Fenster {
public:
    std::vector<std::string> aufrufe;
    // Runs before posted work, to let something happen "meanwhile".
    std::function<void()> vorher;

    void setze_titel(std::string titel) override { merke("titel:" + titel); }
    void fokussiere() override { merke("fokus"); }
    void werte_aus(std::string skript) override { merke("skript:" + skript); }
    void im_fensterthread(std::function<void()> arbeit) override {
        std::lock_guard sperre(m_);
        posten_.push_back(std::move(arbeit));
        cv_.notify_all();
    }

    // The posted work, run here as the window's thread would.
    bool fuehre_gepostetes_aus(std::chrono::seconds frist) {
        std::function<void()> arbeit;
        {
            std::unique_lock sperre(m_);
            if (!cv_.wait_for(sperre, frist, [&] { return !posten_.empty(); })) return false;
            arbeit = std::move(posten_.front());
            posten_.erase(posten_.begin());
        }
        if (vorher) vorher();
        arbeit();
        return true;
    }

private:
    void merke(std::string was) {
        std::lock_guard sperre(m_);
        aufrufe.push_back(std::move(was));
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::function<void()>> posten_;
};

std::optional<lesedienst::Wahl> gewaehlt() {
    std::lock_guard sperre(lesedienst::GEWAEHLT.sperre);
    return lesedienst::GEWAEHLT.wahl;
}

bool offen_leer() {
    std::lock_guard sperre(lesedienst::GEOEFFNET.sperre);
    return lesedienst::GEOEFFNET.offen == nullptr;
}

const std::string TITEL_ENDE = " \u2013 Rovena Viewer";
const std::string OEFFNEN = "skript:window.__rv && window.__rv.open('app')";

}  // namespace

// Runs first, while nothing is selected: the start's project comes from the command line. A
// missing file opens with an error, which gives no title.
TEST(UebergabeTitelthread, TitelNurFuerGeoeffnetesProjekt) {
    lesedienst::setze_argumente({"-x", "/gibt/es/nicht.rv3d"});
    Aufzeichnendes fenster;
    start::starte_titelthread(fenster);
    EXPECT_FALSE(fenster.fuehre_gepostetes_aus(std::chrono::seconds(2)));
    EXPECT_TRUE(fenster.aufrufe.empty());
    lesedienst::setze_argumente({});
}

TEST(UebergabeEreignis, DateiLinkUndNichts) {
    // A link's title thread is detached and may still post when this test has ended; the window
    // it names lives as long as the process, as the real one does.
    static Aufzeichnendes fenster;
    start::bei_uebergabe({"https://x/a.rv3d", "file:///p/Haus%201.rv3d", "file:///p/zwei.rv3d"}, &fenster);
    ASSERT_TRUE(gewaehlt());
    EXPECT_EQ(gewaehlt()->art, lesedienst::Wahl::Art::Datei);
    EXPECT_EQ(gewaehlt()->wert, "/p/Haus 1.rv3d");
    EXPECT_EQ(fenster.aufrufe, (std::vector<std::string>{"titel:Haus 1.rv3d" + TITEL_ENDE, "fokus", OEFFNEN}));

    // Handing over the file that is open now forgets it, so that the page reads it afresh.
    ASSERT_NE(lesedienst::wahl(), nullptr);
    EXPECT_FALSE(offen_leer());
    fenster.aufrufe.clear();
    start::bei_uebergabe({"file:///p/Haus%201.rv3d"}, &fenster);
    EXPECT_TRUE(offen_leer());
    EXPECT_EQ(fenster.aufrufe.size(), 3u);

    // A link wins over a file before it and leaves the title alone.
    fenster.aufrufe.clear();
    start::bei_uebergabe({"file:///p/drei.rv3d", "rovena://oeffnen?url=https%3A%2F%2Fa&name=B"}, &fenster);
    EXPECT_EQ(gewaehlt()->art, lesedienst::Wahl::Art::Link);
    EXPECT_EQ(gewaehlt()->wert, "rovena://oeffnen?url=https%3A%2F%2Fa&name=B");
    EXPECT_EQ(fenster.aufrufe, (std::vector<std::string>{"fokus", OEFFNEN}));

    // Nothing usable: selection, open project and window stay as they are.
    ASSERT_NE(lesedienst::wahl(), nullptr);
    fenster.aufrufe.clear();
    start::bei_uebergabe({"file://server/p/x.rv3d", "mailto:a@b"}, &fenster);
    EXPECT_EQ(gewaehlt()->art, lesedienst::Wahl::Art::Link);
    EXPECT_FALSE(offen_leer());
    EXPECT_TRUE(fenster.aufrufe.empty());

    // Without a window the selection is still recorded.
    start::bei_uebergabe({"file:///p/ohne.rv3d"}, nullptr);
    EXPECT_EQ(gewaehlt()->wert, "/p/ohne.rv3d");

    // The link's title thread opens whatever is selected when it gets to run, which may be
    // while a later test watches for failed opens: leave a project that opens, opened here.
    start::bei_uebergabe({"file://" + std::string(RV_TEST_PROJEKT)}, nullptr);
    ASSERT_TRUE(lesedienst::wahl()->ergebnis);
}

// A file handed over while the start's project is still opening keeps its own title.
TEST(UebergabeTitelthread, SpaeterTitelUeberschreibtKeineUebergabe) {
    const std::string projekt = std::string(RV_TEST_PROJEKT);
    lesedienst::vergiss_offen();
    lesedienst::waehle_datei(projekt);

    Aufzeichnendes fenster;
    start::starte_titelthread(fenster);
    ASSERT_TRUE(fenster.fuehre_gepostetes_aus(std::chrono::seconds(10)));
    EXPECT_EQ(fenster.aufrufe, std::vector<std::string>{"titel:" + std::string("titel.rv3d") + TITEL_ENDE});

    fenster.aufrufe.clear();
    start::starte_titelthread(fenster);
    fenster.vorher = [&] { start::bei_uebergabe({"file:///p/neu.rv3d"}, &fenster); };
    ASSERT_TRUE(fenster.fuehre_gepostetes_aus(std::chrono::seconds(10)));
    EXPECT_EQ(fenster.aufrufe, (std::vector<std::string>{"titel:neu.rv3d" + TITEL_ENDE, "fokus", OEFFNEN}));
}

// An open that fails leaves the page showing the project it had: the title names that one
// again, unless another hand-over has named its own file since.
TEST(UebergabeTitel, FehlschlagNenntDasGezeigteProjekt) {
    Aufzeichnendes fenster;
    start::benenne_nach_fehlschlag(fenster);
    start::bei_uebergabe({"file://" + std::string(RV_TEST_PROJEKT)}, &fenster);
    ASSERT_TRUE(lesedienst::wahl()->ergebnis);
    EXPECT_FALSE(fenster.fuehre_gepostetes_aus(std::chrono::seconds(0))) << "ein Erfolg ändert nichts";

    fenster.aufrufe.clear();
    start::bei_uebergabe({"file:///gibt/es/nicht.rv3d"}, &fenster);
    ASSERT_FALSE(lesedienst::wahl()->ergebnis);
    ASSERT_TRUE(fenster.fuehre_gepostetes_aus(std::chrono::seconds(2)));
    EXPECT_EQ(fenster.aufrufe, (std::vector<std::string>{"titel:nicht.rv3d" + TITEL_ENDE, "fokus", OEFFNEN,
                                                         "titel:titel.rv3d" + TITEL_ENDE}));

    fenster.aufrufe.clear();
    start::bei_uebergabe({"file:///gibt/es/auch-nicht.rv3d"}, &fenster);
    ASSERT_FALSE(lesedienst::wahl()->ergebnis);
    fenster.vorher = [&] { start::bei_uebergabe({"file:///p/neu.rv3d"}, &fenster); };
    ASSERT_TRUE(fenster.fuehre_gepostetes_aus(std::chrono::seconds(2)));
    EXPECT_EQ(fenster.aufrufe.back(), OEFFNEN);
    EXPECT_EQ(fenster.aufrufe[fenster.aufrufe.size() - 3], "titel:neu.rv3d" + TITEL_ENDE);
    lesedienst::bei_oeffnung(nullptr);
}
