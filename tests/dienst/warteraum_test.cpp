// Which connection the server's loop closes, and when: times are handed in, nothing waits.
#include <gtest/gtest.h>

#include "dienst/warteraum.hpp"

using dienst::Fristen;
using dienst::Uhr;
using dienst::Warteraum;
using namespace std::chrono_literals;

namespace {

const Fristen FRISTEN{.leerlauf = 60s, .kopf = 10s, .schonfrist = 1s, .mindestrate = 1000};
const Uhr::time_point T0{};

std::vector<int> fds(const std::vector<Warteraum::Ende>& enden, Warteraum::Grund grund) {
    std::vector<int> aus;
    for (const auto& e : enden)
        if (e.grund == grund) aus.push_back(e.fd);
    return aus;
}

}  // namespace

TEST(Warteraum, ErstRuhendeNachAlterDannKoepfeDannNiemand) {
    Warteraum raum(FRISTEN);
    raum.ruhend(3, T0);             // idle from the start
    raum.ruhend(4, T0 + 1s);
    raum.empfangen(4, 10, T0 + 2s);  // its head is arriving: no longer idle
    raum.ruhend(5, T0 + 3s);
    raum.ruhend(6, T0 + 4s);
    raum.empfangen(6, 5, T0 + 4s);
    raum.ruhend(3, T0 + 5s);        // answered and kept alive again: now the youngest idle
    raum.ruhend(7, T0 + 6s);
    raum.entferne(7);               // gone to a thread: never gives way

    std::vector<std::pair<int, Warteraum::Grund>> reihenfolge;
    while (auto ende = raum.weiche()) reihenfolge.emplace_back(ende->fd, ende->grund);
    const std::vector<std::pair<int, Warteraum::Grund>> soll = {
        {5, Warteraum::Grund::leerlauf}, {3, Warteraum::Grund::leerlauf},
        {4, Warteraum::Grund::zu_langsam}, {6, Warteraum::Grund::zu_langsam}};
    EXPECT_EQ(reihenfolge, soll);
    EXPECT_EQ(raum.anzahl(), 0u);
}

TEST(Warteraum, FristenDerRuhendenUndDerKoepfe) {
    struct Fall {
        const char* was;
        std::vector<std::pair<Uhr::duration, std::size_t>> bytes;  // when, how many
        Uhr::duration geschlossen_ab;  // first moment `abgelaufen` finds it
    };
    const std::vector<Fall> faelle = {
        {"ruht ohne Byte", {}, 60s},
        {"ganzer Kopf in einem Stück wartet auf sein Ende", {{0s, 5000}}, 5s},
        {"Byte für Byte: nach der Schonfrist zu langsam", {{0s, 1}, {500ms, 1}}, 1s},
        {"stetig schnell genug, bis die Kopffrist endet", {{0s, 1000}, {1s, 1000}, {2s, 1000}, {3s, 20000}}, 10s},
        {"erst schnell, dann stockend", {{0s, 1500}, {1s, 500}}, 2s},
    };
    for (const auto& fall : faelle) {
        Warteraum raum(FRISTEN);
        const Uhr::time_point anfang = T0 + 100s;  // idle for a while before the first byte
        raum.ruhend(9, fall.bytes.empty() ? anfang : T0);
        for (const auto& [wann, n] : fall.bytes) raum.empfangen(9, n, anfang + wann);
        const Uhr::time_point soll = anfang + fall.geschlossen_ab;
        ASSERT_TRUE(raum.naechste_frist().has_value()) << fall.was;
        EXPECT_EQ(*raum.naechste_frist(), soll) << fall.was;
        EXPECT_TRUE(raum.abgelaufen(soll - 1ms).empty()) << fall.was;
        const auto enden = raum.abgelaufen(soll);
        const auto grund = fall.bytes.empty() ? Warteraum::Grund::leerlauf : Warteraum::Grund::zu_langsam;
        EXPECT_EQ(fds(enden, grund), std::vector<int>{9}) << fall.was;
        EXPECT_FALSE(raum.enthaelt(9)) << fall.was;
        EXPECT_FALSE(raum.naechste_frist().has_value()) << fall.was;
    }
}
