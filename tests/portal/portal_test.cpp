// The portal source against a scripted peer: the requests an open and a read cost, and every
// fault of the portal with the message the user sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "gemeinsam.hpp"
#include "lesedienst/bediene.hpp"
#include "lesedienst/oeffne.hpp"
#include "lesedienst/portal.hpp"
#include "lesedienst/wahl.hpp"
#include "testpeer.hpp"

namespace {

using testpeer::Anfrage;
using testpeer::Auftritt;

// Path and query in one string. The peer reports both in Anfrage::pfad, so comparing that field
// with PFAD also shows that the token goes out with the request.
const std::string PFAD = "/api/rv3d/p.rv3d?token=geheim";

// Both ends are inclusive, as in an HTTP Range header: n bytes from a end at a + n - 1, so the 30
// bytes of a local header at 140 are asked for as bytes=140-169.
std::string bereich_text(std::uint64_t a, std::uint64_t b) {
    return "bytes=" + std::to_string(a) + "-" + std::to_string(b);
}

// The frame around every connection fault; only the reason in the brackets changes. Tests that
// know the exact reason compare the whole text with this.
std::string keine_verbindung(const std::string& fehler) {
    return "Keine Verbindung zum Auftragsplaner (" + fehler + "). Ohne Internet die Datei bitte herunterladen.";
}

// Counts requests instead of timing them. The open may ask for the size, the tail of the file and
// the directory, with one more request for ZIP64, and may not touch the entries themselves. The
// first read of an entry then pays for its local header once.
TEST(PortalOeffnen, KostetGroesseEndeVerzeichnisUndJeEintragEinenKopf) {
    for (const bool zip64 : {false, true}) {
        SCOPED_TRACE(zip64 ? "ZIP64" : "ZIP");
        const std::string datei = portaltest::projekt_bytes(zip64);
        testpeer::Peer peer([&](const Anfrage& a, std::size_t) { return testpeer::teilstueck(datei, a); });

        const auto projekt = lesedienst::oeffne_link(portaltest::link(peer.basis() + PFAD));
        ASSERT_TRUE(projekt) << projekt.error();
        EXPECT_EQ(projekt->name, "Haus 12.rv3d");
        EXPECT_EQ(projekt->groesse, datei.size());
        EXPECT_EQ(projekt->zip64, zip64);
        ASSERT_TRUE(std::holds_alternative<lesedienst::Portal>(projekt->quelle));

        auto anfragen = peer.anfragen();
        ASSERT_EQ(anfragen.size(), zip64 ? 4u : 3u);
        for (const auto& a : anfragen) EXPECT_EQ(a.pfad, PFAD);
        EXPECT_EQ(anfragen[0].range, "bytes=0-0");
        // The lower end is an unsigned subtraction and needs a file longer than 65578 bytes; the
        // 300,000 bytes of daten.bin see to that in both formats.
        EXPECT_EQ(anfragen[1].range, bereich_text(datei.size() - 65578, datei.size() - 1));
        // Where an entry's data begins depends on the name and extra field lengths in its local
        // header, which the open does not fetch. The offset therefore has to be empty here and is
        // filled in by the first read, although projekt is const.
        for (const auto& [name, e] : projekt->eintraege) EXPECT_FALSE(e.bekannter_offset()) << name;

        // First read: one 30-byte request for the local header, one for the data.
        const std::string daten = portaltest::eintrag(*projekt, "daten.bin");
        // The offset may be dereferenced only because daten.bin has just been read. The reference
        // points into projekt's own map, so it also sees what that read stored.
        const auto& e = projekt->eintraege.at("daten.bin");
        ASSERT_EQ(daten.size(), 300000u);
        EXPECT_EQ(daten, datei.substr(*e.bekannter_offset(), 300000));
        anfragen = peer.anfragen();
        const std::size_t nach_oeffnen = zip64 ? 4 : 3;
        ASSERT_EQ(anfragen.size(), nach_oeffnen + 2);
        EXPECT_EQ(anfragen[nach_oeffnen].range, bereich_text(e.kopf, e.kopf + 29));
        EXPECT_EQ(anfragen[nach_oeffnen + 1].range, bereich_text(*e.bekannter_offset(), *e.bekannter_offset() + 299999));

        // Later reads know the offset.
        EXPECT_EQ(portaltest::eintrag(*projekt, "daten.bin"), daten);
        // One request more, not two: the header is not asked for again. A repeated header request
        // would make this nach_oeffnen + 4.
        EXPECT_EQ(peer.anfragen().size(), nach_oeffnen + 3);
    }
}

// The size comes from the total in Content-Range and the name from the link. A name that is
// missing or holds nothing but blanks becomes "Projekt.rv3d", while blanks around real text are
// kept.
TEST(PortalOeffnen, NameUndGroesseNachDenRegeln) {
    const std::string datei = portaltest::projekt_bytes();
    std::string gesamt = std::to_string(datei.size());
    testpeer::Peer peer([&](const Anfrage& a, std::size_t nummer) {
        if (nummer == 0)  // "+" before the total is a number too; blanks around it do not count
            return Auftritt{testpeer::antwort(206, {"Content-Range: bytes 0-0/ +" + gesamt + " "}, datei.substr(0, 1))};
        return testpeer::teilstueck(datei, a);
    });
    struct Fall {
        std::string name_parameter;
        std::string name;
    };
    // In form encoding "+" is a blank, so "+%20+" decodes to three blanks and counts as no name,
    // and "+A+" becomes " A ". When the parameter appears twice, the first one wins.
    for (const auto& fall : std::vector<Fall>{{"", "Projekt.rv3d"}, {"&name=+%20+", "Projekt.rv3d"},
                                              {"&name=+A+", " A "}, {"&name=Erst&name=Zweit", "Erst"}}) {
        SCOPED_TRACE(fall.name_parameter);
        const auto projekt = lesedienst::oeffne_link("rovena://oeffnen?url=" + portaltest::form(peer.basis() + PFAD) +
                                                     fall.name_parameter);
        ASSERT_TRUE(projekt) << projekt.error();
        EXPECT_EQ(projekt->name, fall.name);
        EXPECT_EQ(projekt->groesse, datei.size());
    }
}

// Each case scripts one fault and expects exactly one message. Faults in the size request are
// answered at number 0; the later ones first let the size through, so that the open gets as far as
// asking for the tail.
TEST(PortalOeffnen, FehlerDesPortalsMitIhrerMeldung) {
    const std::string datei = portaltest::projekt_bytes();
    const std::string gesamt = std::to_string(datei.size());
    const auto groesse_mit = [&](const std::string& content_range) {
        // content_range is captured by copy because the returned script runs long after the
        // parameter it came from is gone. datei is held by reference and has to outlive every peer
        // that uses the script.
        return [&, content_range](const Anfrage& a, std::size_t nummer) {
            if (nummer == 0) return Auftritt{testpeer::antwort(206, {"Content-Range: " + content_range}, "x")};
            return testpeer::teilstueck(datei, a);
        };
    };
    struct Fall {
        std::string was;
        testpeer::Skript skript;
        std::string meldung;
    };
    // 18446744073709551616 is 2^64, one more than a 64-bit unsigned number can hold, and must not
    // wrap to 0. "12ab" must not pass as 12 either: the total counts only if all of it is a
    // number.
    const std::vector<Fall> faelle = {
        {"403 auf die Größe", [](const Anfrage&, std::size_t) { return Auftritt{testpeer::antwort(403, {}, "nein")}; },
         std::string(lesedienst::TEXT_LINK_ABGELAUFEN)},
        {"404 auf die Größe", [](const Anfrage&, std::size_t) { return Auftritt{testpeer::antwort(404, {}, "")}; },
         "Der Auftragsplaner antwortet mit Fehler 404."},
        {"503 auf die Größe", [](const Anfrage&, std::size_t) { return Auftritt{testpeer::antwort(503, {}, "")}; },
         "Der Auftragsplaner antwortet mit Fehler 503."},
        {"ohne Content-Range", [&](const Anfrage&, std::size_t) { return Auftritt{testpeer::antwort(200, {}, datei)}; },
         std::string(lesedienst::TEXT_KEINE_GROESSE)},
        {"Stern als Gesamtlänge", groesse_mit("bytes 0-0/*"), std::string(lesedienst::TEXT_KEINE_GROESSE)},
        {"Gesamtlänge läuft über", groesse_mit("bytes 0-0/18446744073709551616"),
         std::string(lesedienst::TEXT_KEINE_GROESSE)},
        {"Gesamtlänge mit Buchstaben", groesse_mit("bytes 0-0/12ab"), std::string(lesedienst::TEXT_KEINE_GROESSE)},
        {"200 mit der ganzen Datei auf das Ende",
         [&](const Anfrage& a, std::size_t nummer) {
             if (nummer == 0) return testpeer::teilstueck(datei, a);
             // The body contains the bytes that were asked for, but a 200 starts at byte 0 of the
             // file. Taking it as the tail would put every later offset in the wrong place, so the
             // status alone has to stop the open.
             return Auftritt{testpeer::antwort(200, {}, datei)};
         },
         std::string(lesedienst::TEXT_KEINE_TEILSTUECKE)},
        {"206 ohne ein Byte",
         [&](const Anfrage& a, std::size_t nummer) {
             if (nummer == 0) return testpeer::teilstueck(datei, a);
             // The label names byte 0 and not the tail, yet with an empty body the expected
             // message is the one for a portal that delivers too little, not the one for a wrong
             // range.
             return Auftritt{testpeer::antwort(206, {"Content-Range: bytes 0-0/" + gesamt}, "")};
         },
         std::string(lesedienst::TEXT_PORTAL_KUERZER)},
        {"Körper mitten im Ende abgeschnitten",
         [&](const Anfrage& a, std::size_t nummer) {
             if (nummer == 0) return testpeer::teilstueck(datei, a);
             auto ganz = testpeer::teilstueck(datei, a);
             // Only the end of the raw answer is cut, so its headers still announce the full
             // length. The tail is 65578 bytes long, 64578 arrive, and the message names the 1000
             // that are left. Closing the connection is what lets the client notice; otherwise it
             // would go on waiting for them.
             ganz.roh.resize(ganz.roh.size() - 1000);
             ganz.schliessen = true;
             return ganz;
         },
         "Verbindung abgebrochen: transfer closed with 1000 bytes remaining to read"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.was);
        // A new peer for each case, so the script sees the size request as number 0 again.
        testpeer::Peer peer(fall.skript);
        const auto projekt = lesedienst::oeffne_link(portaltest::link(peer.basis() + PFAD));
        ASSERT_FALSE(projekt);
        EXPECT_EQ(projekt.error(), fall.meldung);
    }
}

// Two ways of getting no answer: a port where the connection is refused at once, and a peer that
// takes the request and stays silent until the read limit ends it.
TEST(PortalOeffnen, OhneVerbindungUndOhneAntwort) {
    lesedienst::Portaleinstellungen kurz;
    kurz.lesegrenze_s = 1;  // only a test can shorten the wait

    // Nobody listens: the port of a peer that has ended.
    std::string basis;
    { basis = testpeer::Peer([](const Anfrage&, std::size_t) { return Auftritt{}; }).basis(); }
    auto projekt = lesedienst::oeffne_link(portaltest::link(basis + PFAD), kurz);
    ASSERT_FALSE(projekt);
    // Only the beginning and the end are compared, because the text between them carries the port,
    // which differs from run to run.
    EXPECT_TRUE(projekt.error().starts_with("Keine Verbindung zum Auftragsplaner (Failed to connect to 127.0.0.1 port"))
        << projekt.error();
    EXPECT_TRUE(projekt.error().ends_with("). Ohne Internet die Datei bitte herunterladen.")) << projekt.error();

    // A peer that accepts and then says nothing: the read limit ends the wait.
    testpeer::Peer stumm([](const Anfrage&, std::size_t) { return Auftritt{.schweigen = true}; });
    projekt = lesedienst::oeffne_link(portaltest::link(stumm.basis() + PFAD), kurz);
    ASSERT_FALSE(projekt);
    EXPECT_EQ(projekt.error(),
              keine_verbindung("Operation too slow. Less than 1 bytes/sec transferred the last 1 seconds"));
    // The silent peer was asked once: running into the read limit does not lead to a second
    // attempt.
    EXPECT_EQ(stumm.anfragen().size(), 1u);
}

// The peer builds a chain of redirects whose length is carried in the path, so it needs no state
// of its own. Five hops have to work, a sixth is refused, and a hop to an address outside the
// permitted ones is refused before it is followed.
TEST(PortalOeffnen, WeiterleitungenHoechstensFuenfUndNurAufErlaubteAdressen) {
    const std::string datei = portaltest::projekt_bytes();
    // laenge and ziel are copied into the script because they are gone once kette returns. If ziel
    // is given, the last hop of the chain leads there instead of to the file.
    const auto kette = [&](int laenge, std::string ziel = "") {
        return [&, laenge, ziel](const Anfrage& a, std::size_t) {
            // /api/rv3d/w{n}: n hops still to go
            const int rest = a.pfad.starts_with("/api/rv3d/w") ? std::stoi(a.pfad.substr(11)) : laenge;
            // With kette(5) the link's own path has 5 hops to go and leads to w4, then w3, w2, w1
            // and w0, which serves the file: five redirects. PFAD does not start with
            // "/api/rv3d/w", so the first request falls back to laenge.
            if (rest == 0) return testpeer::teilstueck(datei, a);
            const std::string weiter = rest == 1 && !ziel.empty() ? ziel : "/api/rv3d/w" + std::to_string(rest - 1);
            return Auftritt{testpeer::antwort(302, {"Location: " + weiter}, "")};
        };
    };
    {
        testpeer::Peer peer(kette(5));
        const auto projekt = lesedienst::oeffne_link(portaltest::link(peer.basis() + PFAD));
        ASSERT_TRUE(projekt) << projekt.error();
        EXPECT_EQ(portaltest::eintrag(*projekt, "project.json"), R"({"name":"Haus"})");
    }
    {
        testpeer::Peer peer(kette(6));
        const auto projekt = lesedienst::oeffne_link(portaltest::link(peer.basis() + PFAD));
        ASSERT_FALSE(projekt);
        EXPECT_EQ(projekt.error(), keine_verbindung("Maximum (5) redirects followed"));
        // The link's path and w5 to w1 were each asked once and answered with a redirect. The
        // sixth redirect, to w0, is not followed, so no seventh request arrives.
        EXPECT_EQ(peer.anfragen().size(), 6u);
    }
    // Three kinds of forbidden target: another host, a path on the portal's own host outside
    // /api/rv3d/, and a path that starts correctly but contains "..", written as %2e%2e, and would
    // climb out again.
    for (const std::string ziel : {"https://evil.example/api/rv3d/p.rv3d", "/anderswo/p.rv3d",
                                   "http://127.0.0.1:1/api/rv3d/%2e%2e/geheim"}) {
        SCOPED_TRACE(ziel);
        testpeer::Peer peer(kette(2, ziel));
        const auto projekt = lesedienst::oeffne_link(portaltest::link(peer.basis() + PFAD));
        ASSERT_FALSE(projekt);
        EXPECT_EQ(projekt.error(), keine_verbindung("Weiterleitung an eine nicht erlaubte Adresse abgelehnt"));
        // The link's path leads to w1 and w1 leads to the target, which makes two requests. For
        // "/anderswo/p.rv3d", which lies on this same peer, the count also shows that the target
        // was never asked for.
        EXPECT_EQ(peer.anfragen().size(), 2u);
    }
}

// Reads after the open: each fault fails its own request, and the next one works again.
TEST(PortalLesen, FehlerTreffenNurIhreAnfrage) {
    const std::string datei = portaltest::projekt_bytes();
    // Atomic because the peer runs its script while the test thread waits inside a read; the test
    // switches the fault between reads.
    std::atomic<int> modus{0};
    testpeer::Peer peer([&](const Anfrage& a, std::size_t) {
        auto gut = testpeer::teilstueck(datei, a);
        switch (modus.load()) {
        case 1:
            return Auftritt{testpeer::antwort(403, {}, "")};
        case 2:
            return Auftritt{testpeer::antwort(500, {}, "")};
        case 3:
            return Auftritt{testpeer::antwort(200, {}, datei)};
        case 4:  // the data, not the local header before it
            // Tells the two answers of a read apart by size: the one for the local header is 30
            // bytes plus HTTP headers, the one for daten.bin is over 300,000. Cutting 5000 bytes
            // from the end gives the number in the expected message.
            if (gut.roh.size() > 10000) {
                gut.roh.resize(gut.roh.size() - 5000);
                gut.schliessen = true;
            }
            return gut;
        default:
            return gut;
        }
    });
    const auto projekt = lesedienst::oeffne_link(portaltest::link(peer.basis() + PFAD));
    ASSERT_TRUE(projekt) << projekt.error();
    ASSERT_EQ(portaltest::eintrag(*projekt, "manifest.json"), "{}");  // learns its offset

    struct Fall {
        int modus;
        std::string meldung;
    };
    for (const auto& fall : std::vector<Fall>{
             {1, "FEHLER: " + std::string(lesedienst::TEXT_LINK_ABGELAUFEN)},
             {2, "FEHLER: Der Auftragsplaner antwortet mit Fehler 500."},
             {3, "FEHLER: " + std::string(lesedienst::TEXT_KEINE_TEILSTUECKE)},
             {4, "FEHLER: Verbindung abgebrochen: transfer closed with 5000 bytes remaining to read"},
         }) {
        SCOPED_TRACE(fall.modus);
        modus = fall.modus;
        // daten.bin has not been read before, so each attempt begins with its local header. Faults
        // 1 to 3 already hit that request and leave the offset unknown; fault 4 lets the header
        // through and breaks the data.
        EXPECT_EQ(portaltest::eintrag(*projekt, "daten.bin"), fall.meldung);
        modus = 0;
        // The same project and client go on being used after the fault. manifest.json already
        // knows its offset, so this is a single data request.
        EXPECT_EQ(portaltest::eintrag(*projekt, "manifest.json"), "{}");
    }
    EXPECT_EQ(portaltest::eintrag(*projekt, "daten.bin").size(), 300000u);
}

// A 206 must carry the range asked for: bytes from another place, labelled honestly or not at
// all, are refused before any of them reaches the reader, read whole or streamed.
TEST(PortalLesen, TeilstueckVonAndererStelleWirdAbgelehnt) {
    const std::string datei = portaltest::projekt_bytes();
    const std::string gesamt = std::to_string(datei.size());
    std::atomic<int> modus{0};
    testpeer::Peer peer([&](const Anfrage& a, std::size_t) {
        const auto b = testpeer::bereich(a.range);
        // Faults apply only to long ranges. The data of daten.bin spans 299,999 from first to last
        // byte, while the tail spans 65,577 and a local header 29, so opening the project and
        // finding the offset are answered properly in every mode.
        if (!b || b->second - b->first < 100000 || modus == 0) return testpeer::teilstueck(datei, a);
        // Serves another range than the one asked for and labels it with what it really holds, by
        // passing teilstueck a changed request. The client can see the shift only by comparing
        // Content-Range with its own request.
        const auto von = [&](std::uint64_t erstes, std::uint64_t letztes) {
            return testpeer::teilstueck(datei, {a.pfad, bereich_text(erstes, letztes)});
        };
        switch (modus.load()) {
        case 1:
            return von(b->first + 1000, b->second);
        case 2:
            return von(b->first - 100, b->second - 100);  // the entry begins about 140 bytes in
        case 3:
            return von(b->first, b->second + 1000);
        default:  // the right bytes, but nothing says which they are
            // Both ends are inclusive, hence the + 1: 299,999 apart means 300,000 bytes.
            return Auftritt{testpeer::antwort(206, {}, datei.substr(b->first, b->second - b->first + 1))};
        }
    });
    const auto projekt = lesedienst::oeffne_link(portaltest::link(peer.basis() + PFAD));
    ASSERT_TRUE(projekt) << projekt.error();
    ASSERT_EQ(portaltest::eintrag(*projekt, "daten.bin").size(), 300000u);  // learns its offset
    const auto& portal = std::get<lesedienst::Portal>(projekt->quelle);
    const std::uint64_t o = *projekt->eintraege.at("daten.bin").bekannter_offset();
    const std::string meldung(lesedienst::TEXT_KEINE_TEILSTUECKE);

    for (const auto& [fall, was] : std::vector<std::pair<int, std::string>>{
             {1, "beginnt später"}, {2, "beginnt früher"}, {3, "endet später"}, {4, "ohne Content-Range"}}) {
        SCOPED_TRACE(was);
        modus = fall;
        const std::string ganz = portaltest::eintrag(*projekt, "daten.bin");
        // Compared with == and cut to 80 characters, so a failure does not print up to 300,000
        // bytes of binary data.
        EXPECT_TRUE(ganz == "FEHLER: " + meldung) << ganz.substr(0, 80);
        {
            // The same fault through the other way of reading. Asking for the first piece is
            // enough, since the refusal must come before any bytes are handed over.
            lesedienst::Portalstrom strom(portal, o, 300000);
            std::string stueck(65536, '\0');
            const auto r = strom.lies({reinterpret_cast<std::byte*>(stueck.data()), stueck.size()});
            EXPECT_EQ(r ? "" : r.error(), meldung);
        }
        modus = 0;
        EXPECT_TRUE(portaltest::eintrag(*projekt, "daten.bin") == datei.substr(o, 300000));
    }
}

// A 206 may carry less than was asked for as long as it starts at the right place and says so. The
// client then asks for the rest until the range is complete, while opening as well as while
// reading an entry.
TEST(PortalLesen, KurzesTeilstueckWirdFortgesetzt) {
    const std::string datei = portaltest::projekt_bytes();
    testpeer::Peer peer([&](const Anfrage& a, std::size_t) {
        // Half of what was asked, honestly labelled; at least one byte.
        auto b = testpeer::bereich(a.range);
        // Halving the distance of inclusive ends rounds in favour of progress. A 30-byte header
        // comes as 15, 8, 4, 2 and 1 bytes; at one byte the ends are equal and the range is left
        // as it is, so the chain of requests ends.
        if (b && b->second > b->first) b->second = b->first + (b->second - b->first) / 2;
        return testpeer::teilstueck(datei, {a.pfad, bereich_text(b->first, b->second)});
    });
    const auto projekt = lesedienst::oeffne_link(portaltest::link(peer.basis() + PFAD));
    ASSERT_TRUE(projekt) << projekt.error();
    const std::size_t vorher = peer.anfragen().size();
    const auto& e = projekt->eintraege.at("daten.bin");
    const std::string daten = portaltest::eintrag(*projekt, "daten.bin");
    ASSERT_EQ(daten, datei.substr(*e.bekannter_offset(), 300000));
    const auto anfragen = peer.anfragen();
    // header (30 bytes, in 5 halvings) and data: each next request starts where the last answer ended
    const std::uint64_t o = *e.bekannter_offset();
    // For the data, 299,999 / 2 is 149,999, so the first answer holds 150,000 bytes and the next
    // request has to begin at o + 150000.
    const std::uint64_t ende = o + 299999;
    // Skips the requests for the local header, whose number depends on the halving. They end
    // inside the header, so the first range that ends at the last data byte is the first data
    // request.
    std::size_t i = vorher;
    while (i < anfragen.size() && !anfragen[i].range.ends_with("-" + std::to_string(ende))) ++i;
    ASSERT_LT(i + 1, anfragen.size());
    EXPECT_EQ(anfragen[i].range, bereich_text(o, ende));
    EXPECT_EQ(anfragen[i + 1].range, bereich_text(o + 150000, ende));
}

// A streamed range is one request for all of it, read piece by piece as the answer arrives;
// the portal is asked again, from where its answer ended, only when it delivered less.
TEST(PortalStrom, EineAnfrageFuerDenGanzenBereich) {
    const std::string datei = portaltest::projekt_bytes();
    std::atomic<int> modus{0};
    std::atomic<int> antworten{0};  // data answers in this case
    testpeer::Peer peer([&](const Anfrage& a, std::size_t) {
        auto b = testpeer::bereich(a.range);
        // Picks out the requests for daten.bin by their length. It also decides where mode 1 stops
        // halving: 300,000 and 150,000 bytes are halved, while the remaining 75,000 are below the
        // limit and are served whole.
        const bool daten = b && b->second - b->first > 100000;
        if (daten && modus == 1 && b->second > b->first) {  // half of what was asked, honestly labelled
            b->second = b->first + (b->second - b->first) / 2;
            return testpeer::teilstueck(datei, {a.pfad, bereich_text(b->first, b->second)});
        }
        if (daten && modus == 2) {  // half, and then the link has expired
            // The first data answer delivers 150,000 bytes and the following ones are refused. The
            // counter moves only in mode 2, because the conditions before it are checked first,
            // and is set back before each case.
            if (antworten++ > 0) return Auftritt{testpeer::antwort(403, {}, "")};
            b->second = b->first + (b->second - b->first) / 2;
            return testpeer::teilstueck(datei, {a.pfad, bereich_text(b->first, b->second)});
        }
        auto gut = testpeer::teilstueck(datei, a);
        if (daten && modus == 3) {  // the connection breaks after 150,000 bytes of the body
            gut.roh.resize(gut.roh.size() - 150000);
            gut.schliessen = true;
        }
        return gut;
    });
    const auto projekt = lesedienst::oeffne_link(portaltest::link(peer.basis() + PFAD));
    ASSERT_TRUE(projekt) << projekt.error();
    ASSERT_EQ(portaltest::eintrag(*projekt, "manifest.json"), "{}");
    ASSERT_EQ(portaltest::eintrag(*projekt, "daten.bin").size(), 300000u);  // learns its offset
    const auto& portal = std::get<lesedienst::Portal>(projekt->quelle);
    const std::uint64_t o = *projekt->eintraege.at("daten.bin").bekannter_offset();
    const std::uint64_t ende = o + 299999;

    struct Fall {
        int modus;
        std::vector<std::string> ranges;  // what the peer is asked first, in order
        bool nur_anfang;                  // more requests may follow those
        std::vector<std::string> stuecke;  // each 100,000-byte piece: "" read right, or the message
    };
    // In mode 2 the first 100,000-byte piece fits into the 150,000 delivered, and the second needs
    // more and gets the 403. In mode 3 the same piece meets the broken connection, which, unlike a
    // short answer, is not continued with a new request. In both, the third piece repeats the
    // error without asking the portal again.
    for (const auto& fall : std::vector<Fall>{
             {0, {bereich_text(o, ende)}, false, {"", "", ""}},
             {1, {bereich_text(o, ende), bereich_text(o + 150000, ende), bereich_text(o + 225000, ende)}, true,
              {"", "", ""}},
             {2, {bereich_text(o, ende), bereich_text(o + 150000, ende)}, false,
              {"", std::string(lesedienst::TEXT_LINK_ABGELAUFEN), std::string(lesedienst::TEXT_LINK_ABGELAUFEN)}},
             {3, {bereich_text(o, ende)}, false,
              {"", "Verbindung abgebrochen: transfer closed with 150000 bytes remaining to read",
               "Verbindung abgebrochen: transfer closed with 150000 bytes remaining to read"}},
         }) {
        SCOPED_TRACE(fall.modus);
        modus = fall.modus;
        antworten = 0;
        // Taken before the stream exists, so that the requests of the open and of earlier cases
        // can be cut off below.
        const std::size_t vorher = peer.anfragen().size();
        {
            lesedienst::Portalstrom strom(portal, o, 300000);
            for (std::size_t i = 0; i < fall.stuecke.size(); ++i) {
                SCOPED_TRACE(i);
                std::string stueck(100000, '\0');
                const auto r = strom.lies({reinterpret_cast<std::byte*>(stueck.data()), stueck.size()});
                EXPECT_EQ(r ? "" : r.error(), fall.stuecke[i]);
                if (r) {
                    EXPECT_TRUE(stueck == datei.substr(o + i * 100000, 100000));
                }
            }
        }
        std::vector<std::string> ranges;
        for (const auto& a : peer.anfragen()) ranges.push_back(a.range);
        ranges.erase(ranges.begin(), ranges.begin() + static_cast<std::ptrdiff_t>(vorher));
        if (fall.nur_anfang && ranges.size() > fall.ranges.size()) ranges.resize(fall.ranges.size());
        EXPECT_EQ(ranges, fall.ranges);
    }
    modus = 0;

    // Through the endpoint as the loopback server sends it: the entry's local header once, then
    // one request however many pieces the sender reads.
    lesedienst::setze_argumente({portaltest::link(peer.basis() + PFAD)});
    const std::size_t vorher = peer.anfragen().size();
    // The endpoint opens the project through the selection, independently of projekt above, so its
    // requests include those of an open.
    const auto a = lesedienst::bediene(http::Anfrage{"GET", "/e/daten.bin", {}}, lesedienst::Lieferung::Strom);
    ASSERT_EQ(a.status, 200) << a.koerper;
    ASSERT_TRUE(a.strom);
    std::string gesendet;
    for (std::uint64_t ab = 0; ab < a.strom->laenge;) {
        std::string stueck(std::min<std::uint64_t>(a.strom->stueck, a.strom->laenge - ab), '\0');
        // Unlike Portalstrom::lies, this call is told the position. The loop passes it in
        // ascending order without gaps, as a sender would, and the last piece is shortened to what
        // is left.
        const auto r = a.strom->lies(ab, {reinterpret_cast<std::byte*>(stueck.data()), stueck.size()});
        ASSERT_TRUE(r) << r.error();
        gesendet += stueck;
        ab += stueck.size();
    }
    EXPECT_LT(a.strom->stueck, 300000u) << "more than one piece";
    EXPECT_TRUE(gesendet == datei.substr(o, 300000));
    const auto anfragen = peer.anfragen();
    ASSERT_GE(anfragen.size(), vorher + 1);
    EXPECT_EQ(anfragen.back().range, bereich_text(o, ende));
    // Requests for the size, the tail, the directory and the local header end elsewhere, so
    // counting the ranges that end at the last data byte counts the data requests alone.
    EXPECT_EQ(std::count_if(anfragen.begin() + static_cast<std::ptrdiff_t>(vorher), anfragen.end(),
                            [&](const Anfrage& x) { return x.range.ends_with("-" + std::to_string(ende)); }),
              1);
}

// The stream takes the answer only as its reader asks for it: a reader that stops holds up the
// portal's answer instead of letting the host take it all in, and a reader that goes ends the
// transfer. The answer here is far larger than what the host and the kernel buffer between them.
TEST(PortalStrom, VorratBleibtBegrenztUndEndetMitDemLeser) {
    constexpr std::size_t GROESSE = 32u << 20;
    std::string datei(GROESSE, '\0');
    // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 and byte 256
    // is 1, so data shifted by a multiple of 256 is noticed too.
    for (std::size_t i = 0; i < datei.size(); ++i) datei[i] = static_cast<char>((i * 7919 + i / 251) & 0xFF);
    testpeer::Peer peer([&](const Anfrage& a, std::size_t) { return testpeer::teilstueck(datei, a); });
    // No project is opened here. A stream needs only the address and a client, so the served bytes
    // need not be a ZIP file.
    auto client = lesedienst::Portalclient::erzeuge(peer.basis() + PFAD, {});
    ASSERT_TRUE(client) << client.error();
    const lesedienst::Portal portal{peer.basis() + PFAD, *client};

    // Until the peer has written nothing more for a while: the stream has stopped taking.
    const auto bis_gestaut = [&] {
        std::uint64_t vorher = peer.gesendet();
        for (int ruhig = 0, runden = 0; ruhig < 6 && runden < 400; ++runden) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const std::uint64_t jetzt = peer.gesendet();
            ruhig = jetzt == vorher ? ruhig + 1 : 0;
            vorher = jetzt;
        }
        return vorher;
    };
    // Returns "" if the piece is right, otherwise the reason. The stream keeps its own position;
    // ab only says which bytes to expect, so the caller has to advance it by exactly what it has
    // read.
    const auto lies = [&](lesedienst::Portalstrom& strom, std::uint64_t ab, std::size_t n) {
        std::string stueck(n, '\0');
        const auto r = strom.lies({reinterpret_cast<std::byte*>(stueck.data()), stueck.size()});
        if (!r) return r.error();
        return std::string(stueck == datei.substr(ab, n) ? "" : "falsche Bytes ab " + std::to_string(ab));
    };

    {
        // A reader that stops after its first piece and then reads on, in pieces smaller and
        // larger than what the connection delivers at once, each ending elsewhere in what it delivered.
        lesedienst::Portalstrom strom(portal, 0, GROESSE);
        ASSERT_EQ(lies(strom, 0, 65536), "");
        // After 64 KiB read, the peer may have written less than 8 MiB of the 32 MiB. The wide
        // margin leaves room for what the socket buffers on both sides take in.
        EXPECT_LT(bis_gestaut(), GROESSE / 4);
        std::uint64_t ab = 65536;
        const std::size_t stuecke[] = {1, 65536, 100003, 700001, 262144};
        for (std::size_t i = 0; ab < GROESSE; ++i) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(stuecke[i % 5], GROESSE - ab));
            ASSERT_EQ(lies(strom, ab, n), "");
            ab += n;
        }
        // The range is used up, so one more byte is an error and not an empty success. It also
        // causes no new request, as the count of one below shows.
        EXPECT_EQ(lies(strom, ab, 1), std::string(lesedienst::TEXT_PORTAL_KUERZER));
    }
    EXPECT_EQ(peer.anfragen().size(), 1u);
    EXPECT_EQ(peer.abgebrochen(), 0);

    {
        // A reader that goes after its first piece, while the transfer is paused.
        lesedienst::Portalstrom strom(portal, 0, GROESSE);
        ASSERT_EQ(lies(strom, 0, 65536), "");
        // Waits until the transfer is really paused; the stream is then destroyed at the end of
        // the block with most of its answer still unread.
        bis_gestaut();
    }
    // The peer notices the closed connection only some time after the stream is gone, so this
    // polls for up to about 20 seconds.
    for (int runden = 0; peer.abgebrochen() == 0 && runden < 400; ++runden)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(peer.abgebrochen(), 1) << "the portal's connection is closed when the reader goes";
    // Both streams went through this peer and the first took all 32 MiB. Two complete answers
    // would reach 2 * GROESSE, so staying below it means the second was cut short.
    EXPECT_LT(peer.gesendet(), 2 * GROESSE);
}

// Through the selection and the endpoint, as the page reads: a failed open is kept until the
// link is followed again.
TEST(PortalWahl, FehlschlagBleibtBisZumNeuenLink) {
    const std::string datei = portaltest::projekt_bytes();
    std::atomic<bool> abgelaufen{true};
    testpeer::Peer peer([&](const Anfrage& a, std::size_t) {
        if (abgelaufen) return Auftritt{testpeer::antwort(403, {}, "")};
        return testpeer::teilstueck(datei, a);
    });
    const std::string link = portaltest::link(peer.basis() + PFAD);
    // An argument that starts with a dash is passed over, so the link is the selection although it
    // comes second.
    lesedienst::setze_argumente({"--x", link});
    const http::Anfrage index{"GET", "/index", {}};
    for (int i = 0; i < 2; ++i) {
        const auto a = lesedienst::bediene(index, lesedienst::Lieferung::Ganz);
        EXPECT_EQ(a.status, 500);
        EXPECT_NE(a.koerper.find("abgelaufen"), std::string::npos) << a.koerper;
    }
    // Two calls, one request: the 403 on the size ends the open, and the second call is answered
    // from the kept failure.
    EXPECT_EQ(peer.anfragen().size(), 1u);
    abgelaufen = false;
    EXPECT_EQ(lesedienst::bediene(index, lesedienst::Lieferung::Ganz).status, 500) << "remembered until the link is followed again";

    // The link is followed again with the same text, so the slot is emptied first; the failure
    // kept in it would otherwise stand for this link as well.
    lesedienst::vergiss_offen();
    lesedienst::waehle_link(link);
    const auto a = lesedienst::bediene(index, lesedienst::Lieferung::Ganz);
    ASSERT_EQ(a.status, 200) << a.koerper;
    EXPECT_NE(a.koerper.find(R"("name":"Haus 12.rv3d")"), std::string::npos) << a.koerper;
    const auto teil = lesedienst::bediene(http::Anfrage{"GET", "/e/daten.bin", {{"Range", "bytes=10-19"}}},
                                         lesedienst::Lieferung::Ganz);
    ASSERT_EQ(teil.status, 206) << teil.koerper;
    // The pointer returned by wahl is gone after this line, but the slot still holds the open
    // project, so the reference stays valid until something replaces it. The offset is known
    // because the range request above has read the entry.
    const auto& e = lesedienst::wahl()->ergebnis->eintraege.at("daten.bin");
    EXPECT_EQ(teil.koerper, datei.substr(*e.bekannter_offset() + 10, 10));
}

}  // namespace
