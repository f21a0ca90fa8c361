// The link rules: which links lead to the portal, in what normal form, and that a refused link
// sends no request at all.
#include <gtest/gtest.h>

#include "gemeinsam.hpp"
#include "lesedienst/oeffne.hpp"
#include "lesedienst/portal.hpp"
#include "testpeer.hpp"
#include "uebergabe/portallink.hpp"

namespace {

using portaltest::form;

// Begins with its dot, so it can be appended to a host label directly; cases that need the bare
// domain cut the dot off with substr(1).
const std::string ENDUNG(lesedienst::portal_endung());  // ".portal.example" unless built otherwise
const std::string PORTAL = "https://kunde" + ENDUNG;

TEST(Portallink, ErlaubteAdressenInNormalform) {
    struct Fall {
        std::string adresse;
        std::string normal;
    };
    // Scheme and host become lower case, the anchor goes, and a port goes when it is the scheme's
    // default: 443 for https, 80 for http, while 8443 stays. Existing escapes such as %2B are
    // kept, not decoded or encoded twice; a raw space becomes %20 and the two bytes of ü become
    // %C3%BC. The last case marks the limit of the dot rule: a..b and .x are ordinary names, since
    // only a whole segment of dots climbs or stays in the path.
    const std::vector<Fall> faelle = {
        {PORTAL + "/api/rv3d/7/p.rv3d?t=a%2Bb&x", PORTAL + "/api/rv3d/7/p.rv3d?t=a%2Bb&x"},
        {"HTTPS://KUNDE" + ENDUNG + ":443/api/rv3d/p#anker", PORTAL + "/api/rv3d/p"},
        {"https://a.b" + ENDUNG + ":8443/api/rv3d/p", "https://a.b" + ENDUNG + ":8443/api/rv3d/p"},
        {"http://localhost:8080/api/rv3d/p", "http://localhost:8080/api/rv3d/p"},
        {"https://LocalHost/api/rv3d/p", "https://localhost/api/rv3d/p"},
        {"http://127.0.0.1:80/api/rv3d/p", "http://127.0.0.1/api/rv3d/p"},
        {"https://127.0.0.1/api/rv3d/Haus 12.rv3d", "https://127.0.0.1/api/rv3d/Haus%2012.rv3d"},
        {"https://127.0.0.1/api/rv3d/M\xC3\xBCller", "https://127.0.0.1/api/rv3d/M%C3%BCller"},
        {"https://127.0.0.1/api/rv3d/a..b/.x", "https://127.0.0.1/api/rv3d/a..b/.x"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.adresse);
        EXPECT_EQ(uebergabe::portaladresse(fall.adresse, ENDUNG), fall.normal);
    }
}

TEST(Portallink, ParameterFormDekodiertErsterZaehlt) {
    // The empty parameter between the two & and the unknown x are skipped, and the second url and
    // name lose to the first. The inner address has to be form-encoded, or its own &u=2 would be
    // split off as a parameter of the outer link. In the name, + turns into a space and %2C into a
    // comma.
    const auto l = uebergabe::lies_portallink(
        "rovena://oeffnen?x=1&&url=" + form(PORTAL + "/api/rv3d/p?t=1&u=2") + "&url=" + form(PORTAL + "/api/rv3d/q") +
            "&name=Haus+12%2C+EG.rv3d&name=B",
        ENDUNG);
    // Ends the test on an empty result, which the lines below would otherwise dereference.
    ASSERT_TRUE(l);
    EXPECT_EQ(l->adresse, PORTAL + "/api/rv3d/p?t=1&u=2");
    EXPECT_EQ(l->name, "Haus 12, EG.rv3d");
}

// Every refused link gets the one message, and the peer it might have reached hears nothing.
TEST(Portallink, FremdeLinksOhneEineAnfrage) {
    testpeer::Peer peer([](const testpeer::Anfrage&, std::size_t) {
        return testpeer::Auftritt{testpeer::antwort(206, {"Content-Range: bytes 0-0/100"}, "x")};
    });
    // Carries the peer's real port, so a case built on it that slipped through the rules would
    // appear in the peer's log.
    const std::string hier = "127.0.0.1:" + std::to_string(peer.port());
    // An address that passes the rules. The cases on the outer link wrap it, so that only the
    // scheme, the host or the parameter can be the reason for refusal.
    const std::string gut = "http://" + hier + "/api/rv3d/p.rv3d";
    struct Fall {
        const char* was;
        std::string link;
    };
    const std::vector<Fall> faelle = {
        {"anderes Schema", "rovenax://oeffnen?url=" + form(gut)},
        {"https statt rovena", "https://oeffnen?url=" + form(gut)},
        {"anderer Host", "rovena://oeffne?url=" + form(gut)},
        {"Host mit Zusatz", "rovena://oeffnen.x?url=" + form(gut)},
        {"Host in Großbuchstaben", "rovena://OEFFNEN?url=" + form(gut)},
        {"Benutzer vor dem Host", "rovena://a@oeffnen?url=" + form(gut)},
        {"ohne //", "rovena:oeffnen?url=" + form(gut)},
        {"ohne url", "rovena://oeffnen?name=x"},
        {"url leer", "rovena://oeffnen?url="},
        {"url nur im Anker", "rovena://oeffnen#?url=" + form(gut)},
        {"url anders geschrieben", "rovena://oeffnen?URL=" + form(gut)},
        {"fremder Host", "rovena://oeffnen?url=" + form("https://evil.example/api/rv3d/p")},
        {"Endung ohne ihren Punkt", "rovena://oeffnen?url=" + form("https://evil" + ENDUNG.substr(1) + "/api/rv3d/p")},
        {"die Domain selbst", "rovena://oeffnen?url=" + form("https://" + ENDUNG.substr(1) + "/api/rv3d/p")},
        {"Endung mitten im Host", "rovena://oeffnen?url=" + form("https://a" + ENDUNG + ".evil.example/api/rv3d/p")},
        {"Punkt am Hostende", "rovena://oeffnen?url=" + form("https://a" + ENDUNG + "./api/rv3d/p")},
        {"Benutzerangabe", "rovena://oeffnen?url=" + form("https://" + ENDUNG.substr(1) + "@evil.example/api/rv3d/x")},
        {"Benutzerangabe vor erlaubtem Host", "rovena://oeffnen?url=" + form("http://kunde" + ENDUNG + "@" + hier + "/api/rv3d/p")},
        {"http auf der Portal-Domain", "rovena://oeffnen?url=" + form("http://kunde" + ENDUNG + "/api/rv3d/p")},
        {"ftp auf localhost", "rovena://oeffnen?url=" + form("ftp://127.0.0.1/api/rv3d/p")},
        {"Pfad außerhalb", "rovena://oeffnen?url=" + form("http://" + hier + "/api/rv3dx/p")},
        {"Pfad ohne Präfix", "rovena://oeffnen?url=" + form("http://" + hier + "/p.rv3d")},
        {"Präfix anders geschrieben", "rovena://oeffnen?url=" + form("http://" + hier + "/API/rv3d/p")},
        {"Punkte kodiert", "rovena://oeffnen?url=" + form("http://" + hier + "/api/rv3d/%2e%2e/geheim")},
        {"Punkte gemischt kodiert", "rovena://oeffnen?url=" + form("http://" + hier + "/api/rv3d/.%2E/geheim")},
        {"Punkte roh", "rovena://oeffnen?url=" + form("http://" + hier + "/api/rv3d/../geheim")},
        {"Schrägstrich kodiert", "rovena://oeffnen?url=" + form("http://" + hier + "/api/rv3d/..%2fgeheim")},
        {"Rückstrich", "rovena://oeffnen?url=" + form("http://" + hier + "/api/rv3d\\..\\geheim")},
        {"IPv6-Loopback", "rovena://oeffnen?url=" + form("http://[::1]:" + std::to_string(peer.port()) + "/api/rv3d/p")},
        {"Loopback kurz geschrieben", "rovena://oeffnen?url=" + form("http://127.1:" + std::to_string(peer.port()) + "/api/rv3d/p")},
        {"Host prozentkodiert", "rovena://oeffnen?url=" + form("http://127.0.0.%31:" + std::to_string(peer.port()) + "/api/rv3d/p")},
        {"Steuerzeichen", "rovena://oeffnen?url=" + form("http://" + hier + "/api/rv3d/p\r\nX: y")},
        {"Port zu groß", "rovena://oeffnen?url=" + form("http://127.0.0.1:65536/api/rv3d/p")},
        {"relative Adresse", "rovena://oeffnen?url=" + form("/api/rv3d/p")},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.was);
        const auto projekt = lesedienst::oeffne_link(fall.link);
        // Leaves the whole test, not just this case, because error() has a meaning only when no
        // project was opened.
        ASSERT_FALSE(projekt);
        // The text is the same for all cases, so the name from SCOPED_TRACE is what tells a
        // failing one apart.
        EXPECT_EQ(projekt.error(), lesedienst::TEXT_LINK_ABGELEHNT);
    }
    // Counts over all cases together. Those that name another host or port cannot show up here;
    // for them the message above is the check.
    EXPECT_EQ(peer.anfragen().size(), 0u);

    // The same peer is reached by the link that keeps the rules (and then refused, as its
    // answers always carry the first byte, whatever was asked).
    EXPECT_EQ(lesedienst::oeffne_link("rovena://oeffnen?url=" + form(gut)).error(), lesedienst::TEXT_KEINE_TEILSTUECKE);
    // Shows that the peer was reachable, so the zero above comes from the refusals and not from a
    // dead peer.
    EXPECT_GT(peer.anfragen().size(), 0u);
}

}  // namespace
