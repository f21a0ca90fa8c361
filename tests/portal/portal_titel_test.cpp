// The window's title for portal links: from the command line and from a hand-over, each once
// the project has opened, with the link's name; a link that fails leaves the title alone.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "gemeinsam.hpp"
#include "lesedienst/wahl.hpp"
#include "start/uebergabe_ereignis.hpp"
#include "testpeer.hpp"

namespace {

// Records the window operations; work posted to the window's thread runs when the test asks.
class Fenster final : public shell::Fenster {
public:
    // Entries stand in call order; a title enters only when fuehre_aus runs the posted work that
    // sets it.
    std::vector<std::string> aufrufe;

    void setze_titel(std::string titel) override { aufrufe.push_back("titel:" + titel); }
    void fokussiere() override { aufrufe.push_back("fokus"); }
    void werte_aus(std::string) override { aufrufe.push_back("skript"); }
    // Only queues the work and wakes fuehre_aus, so a title posted from another thread is recorded
    // on the test's thread. m_ guards the queue, not aufrufe.
    void im_fensterthread(std::function<void()> arbeit) override {
        std::lock_guard sperre(m_);
        gepostet_.push_back(std::move(arbeit));
        cv_.notify_all();
    }
    // Runs the oldest posted piece of work, one per call, and returns false when none arrives
    // within frist.
    bool fuehre_aus(std::chrono::seconds frist) {
        std::function<void()> arbeit;
        {
            std::unique_lock sperre(m_);
            // The predicate is tested before waiting, so work posted earlier is taken at once, and
            // a spurious wake-up does not end the wait.
            if (!cv_.wait_for(sperre, frist, [&] { return !gepostet_.empty(); })) return false;
            arbeit = std::move(gepostet_.front());
            gepostet_.erase(gepostet_.begin());
        }
        // Runs after the lock is released; work that posts more work would otherwise block on m_.
        arbeit();
        return true;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::function<void()>> gepostet_;
};

const std::string ENDE = " \u2013 Rovena Viewer";

TEST(PortalTitel, LinkAufDerBefehlszeile) {
    const std::string datei = portaltest::projekt_bytes();
    testpeer::Peer peer([&](const testpeer::Anfrage& a, std::size_t) { return testpeer::teilstueck(datei, a); });
    lesedienst::setze_argumente({portaltest::link(peer.basis() + "/api/rv3d/p.rv3d?t=1", "Haus am Portal.rv3d")});
    Fenster fenster;
    start::starte_titelthread(fenster);
    ASSERT_TRUE(fenster.fuehre_aus(std::chrono::seconds(20)));
    // Compares the whole list: one title, and neither focus nor script.
    EXPECT_EQ(fenster.aufrufe, std::vector<std::string>{"titel:Haus am Portal.rv3d" + ENDE});
}

TEST(PortalTitel, UebergebenerLinkErstNachDemOeffnen) {
    const std::string datei = portaltest::projekt_bytes();
    testpeer::Peer peer([&](const testpeer::Anfrage& a, std::size_t) { return testpeer::teilstueck(datei, a); });
    Fenster fenster;
    start::bei_uebergabe({portaltest::link(peer.basis() + "/api/rv3d/p.rv3d?t=1", "Portal.rv3d")}, &fenster);
    // Both calls are on record once bei_uebergabe returns, while the title still has to come
    // through the queue.
    EXPECT_EQ(fenster.aufrufe, (std::vector<std::string>{"fokus", "skript"}));
    ASSERT_TRUE(fenster.fuehre_aus(std::chrono::seconds(20)));
    EXPECT_EQ(fenster.aufrufe.back(), "titel:Portal.rv3d" + ENDE);

    // An expired link opens nothing: no title.
    testpeer::Peer abgelaufen([](const testpeer::Anfrage&, std::size_t) {
        return testpeer::Auftritt{testpeer::antwort(403, {}, "")};
    });
    fenster.aufrufe.clear();
    start::bei_uebergabe({portaltest::link(abgelaufen.basis() + "/api/rv3d/p.rv3d", "Alt.rv3d")}, &fenster);
    // A timeout is the expected result here, so a passing run spends the full two seconds.
    EXPECT_FALSE(fenster.fuehre_aus(std::chrono::seconds(2)));
    EXPECT_EQ(fenster.aufrufe, (std::vector<std::string>{"fokus", "skript"}));
    // One request shows that the link was really tried and that a 403 is not asked again.
    EXPECT_EQ(abgelaufen.anfragen().size(), 1u);
}

}  // namespace
