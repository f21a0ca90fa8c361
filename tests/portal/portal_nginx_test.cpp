// nginx from Debian as the portal, over http and over https with a CA made for the run. The
// client trusts that CA only because this test process hands it in through
// Portaleinstellungen; the programs themselves have no way to do so.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "gemeinsam.hpp"
#include "lesedienst/oeffne.hpp"
#include "lesedienst/portal.hpp"
#include "testpeer.hpp"

namespace {

// portal_nginx.py as a child: its first line of output describes the running server; closing
// its stdin ends it.
class Nginx {
public:
    Nginx(const std::string& wurzel, bool tls) {
        int ein[2], aus[2];
        if (::pipe2(ein, O_CLOEXEC) != 0 || ::pipe2(aus, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        kind_ = ::fork();
        if (kind_ == 0) {
            ::dup2(ein[0], 0);
            ::dup2(aus[1], 1);
            const char* argv[] = {"python3", RV_PORTAL_NGINX, wurzel.c_str(), tls ? "--tls" : nullptr, nullptr};
            ::execvp("python3", const_cast<char**>(argv));
            ::_exit(127);
        }
        ::close(ein[0]);
        ::close(aus[1]);
        schreiben_ = ein[1];
        std::string zeile;
        char c;
        while (::read(aus[0], &c, 1) == 1 && c != '\n') zeile += c;
        ::close(aus[0]);
        beschreibung_ = nlohmann::json::parse(zeile, nullptr, false);
        if (!beschreibung_.is_object()) throw std::runtime_error("nginx startet nicht: " + zeile);
    }
    ~Nginx() {
        ::close(schreiben_);
        ::waitpid(kind_, nullptr, 0);
    }
    std::string basis(bool tls) const {
        return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(beschreibung_["port"].get<int>());
    }
    std::string ca() const { return beschreibung_["ca"].is_string() ? beschreibung_["ca"].get<std::string>() : ""; }
    // The access log, one line per request ("range status bytes"). nginx writes a line once it
    // has sent the answer, which may be a moment after the client has it: wait for `mindestens`.
    std::vector<std::string> zugriffe(std::size_t mindestens) const {
        std::vector<std::string> zeilen;
        for (int versuch = 0; versuch < 100; ++versuch) {
            zeilen.clear();
            std::ifstream f(beschreibung_["zugriffe"].get<std::string>());
            for (std::string z; std::getline(f, z);) zeilen.push_back(z);
            if (zeilen.size() >= mindestens) break;
            ::usleep(20000);
        }
        return zeilen;
    }

private:
    pid_t kind_ = -1;
    int schreiben_ = -1;
    nlohmann::json beschreibung_;
};

std::string schreibe(const testcontainer::Tempordner& ordner, const std::string& name, const std::string& bytes) {
    std::ofstream(ordner.pfad(name), std::ios::binary) << bytes;
    return ordner.pfad(name);
}

TEST(PortalNginx, OeffnetUndLiestUeberHttpUndHttps) {
    testcontainer::Tempordner wurzel;
    const std::string datei = portaltest::projekt_bytes();
    schreibe(wurzel, "p.rv3d", datei);
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "https" : "http");
        Nginx nginx(wurzel.pfad(""), tls);
        lesedienst::Portaleinstellungen testca;
        testca.ca_datei = nginx.ca();
        const std::string link = portaltest::link(nginx.basis(tls) + "/api/rv3d/p.rv3d?token=abc");

        const auto projekt = lesedienst::oeffne_link(link, testca);
        ASSERT_TRUE(projekt) << projekt.error();
        const auto zugriffe = nginx.zugriffe(3);
        ASSERT_EQ(zugriffe.size(), 3u);
        EXPECT_EQ(zugriffe[0], "bytes=0-0 206 1");
        EXPECT_EQ(zugriffe[1], "bytes=" + std::to_string(datei.size() - 65578) + "-" + std::to_string(datei.size() - 1) +
                                   " 206 65578");
        for (const auto& [name, e] : projekt->eintraege) {
            const std::string inhalt = portaltest::eintrag(*projekt, name);
            EXPECT_EQ(inhalt, datei.substr(*e.bekannter_offset(), e.groesse)) << name;
        }
        EXPECT_EQ(nginx.zugriffe(3 + 2 * projekt->eintraege.size()).size(), 3u + 2 * projekt->eintraege.size());

        if (tls) {
            // Without the test's CA the certificate is checked against the system's and refused.
            const auto ohne = lesedienst::oeffne_link(link);
            ASSERT_FALSE(ohne);
            EXPECT_EQ(ohne.error(), "Keine Verbindung zum Auftragsplaner (SSL certificate problem: unable to get local "
                                    "issuer certificate). Ohne Internet die Datei bitte herunterladen.");
            // The settings a test process sets for the selection's links (the portal
            // benchmark's host over https) count until they are set back.
            lesedienst::setze_portaleinstellungen(testca);
            const auto mit = lesedienst::oeffne_link(link);
            lesedienst::setze_portaleinstellungen({});
            EXPECT_TRUE(mit) << mit.error();
            EXPECT_FALSE(lesedienst::oeffne_link(link));
        }
    }
}

// A streamed range read in pieces smaller than what the connection delivers at once: the
// transfer pauses at each full piece and goes on with the rest, over TLS records as well.
TEST(PortalNginx, StromInStueckenUeberHttpUndHttps) {
    testcontainer::Tempordner wurzel;
    std::string datei(3u << 20, '\0');
    for (std::size_t i = 0; i < datei.size(); ++i) datei[i] = static_cast<char>((i * 7919 + i / 251) & 0xFF);
    schreibe(wurzel, "p.rv3d", datei);
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "https" : "http");
        Nginx nginx(wurzel.pfad(""), tls);
        lesedienst::Portaleinstellungen testca;
        testca.ca_datei = nginx.ca();
        auto client = lesedienst::Portalclient::erzeuge(nginx.basis(tls) + "/api/rv3d/p.rv3d", testca);
        ASSERT_TRUE(client) << client.error();
        const lesedienst::Portal portal{nginx.basis(tls) + "/api/rv3d/p.rv3d", *client};
        for (const std::size_t stueck : {std::size_t{1000}, std::size_t{65536}, std::size_t{262144}}) {
            SCOPED_TRACE(stueck);
            const std::uint64_t anfang = 12345;
            const std::uint64_t laenge = datei.size() - anfang - 6789;
            lesedienst::Portalstrom strom(portal, anfang, laenge);
            std::string gelesen;
            for (std::uint64_t ab = 0; ab < laenge;) {
                std::string teil(std::min<std::uint64_t>(stueck, laenge - ab), '\0');
                const auto r = strom.lies({reinterpret_cast<std::byte*>(teil.data()), teil.size()});
                ASSERT_TRUE(r) << r.error();
                gelesen += teil;
                ab += teil.size();
            }
            EXPECT_TRUE(gelesen == datei.substr(anfang, laenge));
        }
        // One request per stream, each answered whole.
        const auto zugriffe = nginx.zugriffe(3);
        ASSERT_EQ(zugriffe.size(), 3u);
        for (const auto& z : zugriffe) EXPECT_EQ(z, "bytes=12345-" + std::to_string(datei.size() - 6790) + " 206 " +
                                                    std::to_string(datei.size() - 12345 - 6789));
    }
}

TEST(PortalNginx, KeineWeiterleitungVonHttpsNachHttp) {
    testcontainer::Tempordner wurzel;
    schreibe(wurzel, "p.rv3d", portaltest::projekt_bytes());
    testpeer::Peer http([](const testpeer::Anfrage&, std::size_t) { return testpeer::Auftritt{}; });
    Nginx nginx(wurzel.pfad(""), true);
    lesedienst::Portaleinstellungen testca;
    testca.ca_datei = nginx.ca();
    const auto projekt = lesedienst::oeffne_link(
        portaltest::link(nginx.basis(true) + "/api/rv3d/nach-http?port=" + std::to_string(http.port())), testca);
    ASSERT_FALSE(projekt);
    EXPECT_EQ(projekt.error(), "Keine Verbindung zum Auftragsplaner (Weiterleitung an eine nicht erlaubte Adresse "
                               "abgelehnt). Ohne Internet die Datei bitte herunterladen.");
    EXPECT_EQ(http.anfragen().size(), 0u);
}

}  // namespace
