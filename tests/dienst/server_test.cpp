// The loopback server with a stand-in endpoint: what reaches the endpoint, what comes back
// unchanged, the Host and Origin checks, connections, and stopping.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <span>
#include <thread>

#include <nlohmann/json.hpp>

#include "dienst/aufruf.hpp"
#include "dienst/http_anfrage.hpp"
#include "dienst/server.hpp"
#include "dienst/zufallspraefix.hpp"
#include "knapper_speicher.hpp"
#include "lesedienst/bediene.hpp"

using http::Anfrage;
using http::Antwort;

namespace {

// Opens a connection to the given port on the loopback address. The caller owns the descriptor and
// must close it; on a refused connection the result is -1 with nothing left to close, which the
// stop test uses as proof that nobody listens any more.
int verbinde(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(port);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) < 0) {
        ::close(fd);
        return -1;
    }
    // A recv that gets nothing for 10 s returns -1, so a server that hangs fails a test instead of
    // blocking it for good.
    timeval frist{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &frist, sizeof frist);
    return fd;
}

void sende(int fd, std::string_view text) {
    // MSG_NOSIGNAL turns a connection closed by the server into a failed assertion; without it
    // SIGPIPE would end the whole test program. A failed ASSERT leaves this helper but not the
    // calling test.
    ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
}

struct Geantwortet {
    // Stays 0 when the connection ended, failed or timed out before a complete head arrived.
    int status = 0;
    std::string kopf;  // the raw head
    std::string koerper;
    std::string wert(std::string_view name) const {
        // Searching from the preceding CRLF makes the whole name match and skips the status line.
        // The first match wins and upper and lower case count. A missing header gives "<fehlt>",
        // so it differs from an empty value.
        const auto stelle = kopf.find("\r\n" + std::string(name) + ": ");
        if (stelle == std::string::npos) return "<fehlt>";
        // The 4 is the CRLF before the name plus the colon and space after it: for Content-Length,
        // 14 characters long, the value starts 18 past the match.
        const auto anfang = stelle + name.size() + 4;
        return kopf.substr(anfang, kopf.find("\r\n", anfang) - anfang);
    }
};

// Reads one answer; `ohne_koerper` for HEAD, whose Content-Length names a body never sent.
Geantwortet lies_antwort(int fd, std::string& rest, bool ohne_koerper = false) {
    Geantwortet a;
    char stueck[65536];
    // Bytes left in rest from the call before are used first, because one recv can bring the end
    // of one answer together with the start of the next. The caller must pass the same rest for as
    // long as it uses the connection.
    while (rest.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(fd, stueck, sizeof stueck, 0);
        if (n <= 0) return a;
        rest.append(stueck, static_cast<std::size_t>(n));
    }
    const auto ende = rest.find("\r\n\r\n");
    // Two of the four end bytes are kept, so the last header also ends in CRLF and wert finds the
    // end of its value.
    a.kopf = rest.substr(0, ende + 2);
    rest.erase(0, ende + 4);
    // "HTTP/1.1 " takes nine characters, so the three digits of the status start at index 9.
    a.status = std::stoi(a.kopf.substr(9, 3));
    const std::string laenge = a.wert("Content-Length");
    // Without a Content-Length the body counts as empty; this helper does not read on to the end
    // of the connection.
    const std::size_t soll = ohne_koerper || laenge == "<fehlt>" ? 0 : std::stoull(laenge);
    while (rest.size() < soll) {
        const ssize_t n = ::recv(fd, stueck, sizeof stueck, 0);
        // If the connection ends early, the shorter body is returned as it is. The read-error test
        // measures exactly this length.
        if (n <= 0) break;
        rest.append(stueck, static_cast<std::size_t>(n));
    }
    a.koerper = rest.substr(0, soll);
    // Anything beyond this body belongs to the next answer and stays in rest.
    rest.erase(0, soll);
    return a;
}

// One request on a connection of its own. Bytes that arrive behind the answer are dropped with
// rest, so tests that look at them call lies_antwort themselves.
Geantwortet frage(std::uint16_t port, std::string_view anfrage, bool ohne_koerper = false) {
    const int fd = verbinde(port);
    EXPECT_GE(fd, 0);
    sende(fd, anfrage);
    std::string rest;
    auto a = lies_antwort(fd, rest, ohne_koerper);
    ::close(fd);
    return a;
}

// Each line in weitere must bring its own CRLF; the last CRLF added here is the empty line that
// ends the head.
std::string get(std::string_view ziel, std::string_view host, std::string_view weitere = "") {
    return "GET " + std::string(ziel) + " HTTP/1.1\r\nHost: " + std::string(host) + "\r\n" +
           std::string(weitere) + "\r\n";
}

// Records what reached it and answers with a fixed, handler-made partial answer.
struct Aufzeichner {
    std::mutex sperre;
    std::vector<Anfrage> anfragen;
    Antwort operator()(const Anfrage& anfrage) {
        // Connections are served on threads of their own, so calls may overlap. The tests read
        // anfragen without the lock, but after the answer has arrived, when the recording is done.
        std::lock_guard lock(sperre);
        anfragen.push_back(anfrage);
        Antwort a;
        // No test asks for a 206, so this status shows that an answer came from this endpoint and
        // not from one of the server's own refusals. The range stays the same whatever was asked
        // for; the length 5 matches "ABCDE".
        a.status = 206;
        a.kopfzeilen = {{"Content-Range", "bytes 10-14/100"}, {"Content-Type", "video/mp4"},
                        {"Content-Length", "5"}};
        a.koerper = "ABCDE";
        return a;
    }
};

struct Laufend : ::testing::Test {
    std::shared_ptr<Aufzeichner> endpunkt = std::make_shared<Aufzeichner>();
    std::unique_ptr<dienst::Server> server;
    std::string host;

    // Starts a server with the given settings, whose endpoint is replaced by the recorder. Tests
    // that need other settings reset the server and call this again; the recorder and what it has
    // noted stay.
    void starte(dienst::Einstellungen e) {
        // The lambda holds its own share of the recorder, which therefore lives as long as the
        // server can call it. The recorder itself could not be copied in, because its mutex cannot
        // be copied.
        auto ep = endpunkt;
        e.endpunkt = [ep](const Anfrage& a) { return (*ep)(a); };
        auto s = dienst::Server::starte(std::move(e));
        ASSERT_TRUE(s.has_value()) << s.error();
        server = std::move(*s);
        // Taken from the running server, since the port is known only after the start. It must be
        // set anew for each server, or the Host check would refuse the requests.
        host = "127.0.0.1:" + std::to_string(server->port());
    }
    void SetUp() override { starte({}); }
};

}  // namespace

TEST_F(Laufend, HandlerAntwortGehtUnveraendertHinaus) {
    // Range values a generic server would re-slice, refuse or split into multipart answers.
    for (const char* bereich : {"bytes=0-1", "bytes=+10-+19", "items=0-1", "bytes=5-2",
                                "bytes=0-9,20-29", "bytes=-0", "bytes=abc"}) {
        const auto a = frage(server->port(), get("/rv/e/v.mp4", host, "Range: " + std::string(bereich) + "\r\n"));
        EXPECT_EQ(a.status, 206) << bereich;
        EXPECT_EQ(a.koerper, "ABCDE") << bereich;
        EXPECT_EQ(a.wert("Content-Range"), "bytes 10-14/100") << bereich;
        // A second search behind the first match finds nothing: the server has not added a
        // Content-Range of its own.
        EXPECT_EQ(a.kopf.find("Content-Range", a.kopf.find("Content-Range") + 1), std::string::npos);
        EXPECT_EQ(a.wert("Content-Type"), "video/mp4") << bereich;
        EXPECT_EQ(a.wert("X-Content-Type-Options"), "nosniff") << "jede Antwort, auch die eines fremden Endpunkts";
    }
    // All seven requests got through, so none was refused for its Range value. The second one is
    // then looked up under a lower-case name although it was sent as "Range", and its value
    // arrives as written.
    ASSERT_EQ(endpunkt->anfragen.size(), 7u);
    EXPECT_EQ(*http::kopfwert(endpunkt->anfragen[1].kopfzeilen, "range"), "bytes=+10-+19");
}

TEST_F(Laufend, PraefixWirdAbgetrenntDerRestBleibtKodiert) {
    // Escapes and query pass through as sent: decoding %2F here would turn one file name into two
    // path segments. The prefix with nothing behind its slash becomes "/".
    const std::vector<std::pair<std::string, std::string>> weitergereicht = {
        {"/rv/index", "/index"},
        {"/rv/e/video%2F1.mp4?t=3", "/e/video%2F1.mp4?t=3"},
        {"/rv/e/a+b%20c", "/e/a+b%20c"},
        {"/rv/", "/"},
    };
    for (const auto& [ziel, pfad] : weitergereicht) {
        endpunkt->anfragen.clear();
        EXPECT_EQ(frage(server->port(), get(ziel, host)).status, 206) << ziel;
        ASSERT_EQ(endpunkt->anfragen.size(), 1u) << ziel;
        EXPECT_EQ(endpunkt->anfragen[0].pfad, pfad);
        EXPECT_EQ(endpunkt->anfragen[0].methode, "GET");
    }
    endpunkt->anfragen.clear();
    // The prefix must match in case, at the start of the path and up to a slash: "/rv" lacks the
    // slash, "/rvx/index" goes on with another letter. None of these may reach the endpoint.
    for (const char* ziel : {"/rv", "/rvx/index", "/RV/index", "/index", "/", "/x/rv/index"}) {
        const auto a = frage(server->port(), get(ziel, host));
        EXPECT_EQ(a.status, 404) << ziel;
        EXPECT_EQ(a.koerper, R"({"fehler":"Unbekannte Adresse"})") << ziel;
    }
    EXPECT_TRUE(endpunkt->anfragen.empty());
}

TEST_F(Laufend, HostMussDieserServerSein) {
    const std::string p = std::to_string(server->port());
    // A port that is valid but not this server's; after 65535 there is none, so 1 is taken
    // instead.
    const std::string andere = std::to_string(server->port() == 65535 ? 1 : server->port() + 1);
    // Host name and port must both fit. Upper and lower case and blanks around the value do not
    // matter, but a missing header, a missing port or another spelling of the loopback address
    // gives 403. Two Host headers give 400 even though the first one would fit.
    const std::vector<std::pair<std::string, int>> faelle = {
        {"Host: 127.0.0.1:" + p + "\r\n", 206},
        {"Host: localhost:" + p + "\r\n", 206},
        {"Host: LocalHost:" + p + "\r\n", 206},
        {"host:   127.0.0.1:" + p + "  \r\n", 206},
        {"", 403},
        {"Host: evil.example:" + p + "\r\n", 403},
        {"Host: evil.example\r\n", 403},
        {"Host: 127.0.0.1\r\n", 403},
        {"Host: 127.0.0.1:" + andere + "\r\n", 403},
        {"Host: 127.0.0.2:" + p + "\r\n", 403},
        {"Host: localhost.:" + p + "\r\n", 403},
        {"Host: [::1]:" + p + "\r\n", 403},
        {"Host: 127.0.0.1:" + p + "\r\nHost: evil.example\r\n", 400},
    };
    for (const auto& [kopf, status] : faelle) {
        const auto a = frage(server->port(), "GET /rv/index HTTP/1.1\r\n" + kopf + "\r\n");
        EXPECT_EQ(a.status, status) << kopf;
        if (status == 403) {
            EXPECT_EQ(a.koerper, R"({"fehler":"Zugriff verweigert: unbekannter Host"})");
        }
    }
    // The four accepted cases and nothing else reached the endpoint.
    EXPECT_EQ(endpunkt->anfragen.size(), 4u);
}

TEST_F(Laufend, FremdeHerkunftNurImDienstmodusAbgewiesen) {
    const std::string eigen = "http://127.0.0.1:" + std::to_string(server->port());
    EXPECT_EQ(frage(server->port(), get("/rv/index", host, "Origin: http://evil.example\r\n")).status, 206)
        << "ohne die Einstellung entscheidet allein das Präfix";

    // The first server ends before the second starts. The port has to be read again below, because
    // the new server need not get the same one.
    server.reset();
    starte({.nur_eigene_herkunft = true});
    const std::string p = std::to_string(server->port());
    // A request without Origin passes. Otherwise scheme, name and port must agree in full: the
    // last case begins with the server's own origin and goes on, so comparing only the beginning
    // would let it through.
    const std::vector<std::pair<std::string, int>> faelle = {
        {"", 206},
        {"Origin: http://127.0.0.1:" + p + "\r\n", 206},
        {"Origin: http://localhost:" + p + "\r\n", 206},
        {"Origin: http://evil.example\r\n", 403},
        {"Origin: null\r\n", 403},
        {"Origin: https://127.0.0.1:" + p + "\r\n", 403},
        {"Origin: http://127.0.0.1:" + p + ".evil.example\r\n", 403},
    };
    for (const auto& [kopf, status] : faelle) {
        const auto a = frage(server->port(), get("/rv/index", host, kopf));
        EXPECT_EQ(a.status, status) << kopf;
        if (status == 403) {
            EXPECT_EQ(a.koerper, R"({"fehler":"Zugriff verweigert: fremde Herkunft"})");
        }
    }
}

TEST_F(Laufend, ZufallspraefixSchuetztDenEndpunkt) {
    const std::string praefix = dienst::zufallspraefix();
    EXPECT_EQ(praefix.size(), 44u);  // "/" and 32 bytes in base64url without padding
    EXPECT_EQ(praefix.find_first_not_of(
                  "/ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", 0),
              std::string::npos);
    // Two calls in a row must differ, or the prefix would not be random.
    EXPECT_NE(praefix, dienst::zufallspraefix());

    server.reset();
    starte({.praefix = praefix});
    EXPECT_EQ(frage(server->port(), get("/rv/index", host)).status, 404);
    // 43 of the 44 characters: a prefix that is short by a single character is as unknown as any
    // other path.
    EXPECT_EQ(frage(server->port(), get(praefix.substr(0, 43) + "/index", host)).status, 404);
    EXPECT_EQ(frage(server->port(), get("/", host)).status, 404);
    EXPECT_EQ(frage(server->port(), get(praefix + "/index", host)).status, 206);
    ASSERT_EQ(endpunkt->anfragen.size(), 1u);
    EXPECT_EQ(endpunkt->anfragen[0].pfad, "/index");
}

TEST_F(Laufend, MehrereAnfragenAufEinerVerbindungUndHead) {
    const int fd = verbinde(server->port());
    ASSERT_GE(fd, 0);
    // Two requests sent at once (pipelined), then a HEAD, then one that closes.
    sende(fd, get("/rv/e/a", host) + get("/rv/e/b", host));
    // One buffer for the whole connection, because the two answers may arrive in a single recv and
    // the second would otherwise be lost.
    std::string rest;
    for (int i = 0; i < 2; ++i) {
        const auto a = lies_antwort(fd, rest);
        EXPECT_EQ(a.status, 206);
        EXPECT_EQ(a.koerper, "ABCDE");
        EXPECT_EQ(a.wert("Connection"), "<fehlt>");
    }
    sende(fd, "HEAD /rv/e/c HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
    // The head announces 5 bytes that do not follow. Without the flag the helper would wait for
    // them and take the start of the next answer as this body.
    const auto kopf = lies_antwort(fd, rest, true);
    EXPECT_EQ(kopf.status, 206);
    EXPECT_EQ(kopf.wert("Content-Length"), "5");
    sende(fd, get("/rv/e/d", host, "Connection: close\r\n"));
    const auto letzte = lies_antwort(fd, rest);
    EXPECT_EQ(letzte.koerper, "ABCDE");
    EXPECT_EQ(letzte.wert("Connection"), "close");
    EXPECT_EQ(rest, "") << "der Körper der HEAD-Antwort darf nicht gesendet werden";
    char byte;
    // 0 is the orderly end of the connection; a connection still open would run into the time
    // limit and give -1.
    EXPECT_EQ(::recv(fd, &byte, 1, 0), 0) << "Verbindung nach Connection: close offen";
    ::close(fd);
    ASSERT_EQ(endpunkt->anfragen.size(), 4u);
    // The endpoint sees HEAD as such, not turned into a GET.
    EXPECT_EQ(endpunkt->anfragen[2].methode, "HEAD");
}

TEST_F(Laufend, KaputteAnfragenWerdenAbgewiesen) {
    // Refusals by kind: 400 for a malformed request line, header or length, 505 for another HTTP
    // version, 501 for a transfer encoding, 413 for a body announced as too long and 431 for a
    // head that is too large. The 413 has to come from the announced length alone, since that body
    // is never sent.
    const std::vector<std::pair<std::string, int>> faelle = {
        {"GET /rv/index\r\nHost: " + host + "\r\n\r\n", 400},
        {"GET rv/index HTTP/1.1\r\nHost: " + host + "\r\n\r\n", 400},
        {"GET http://127.0.0.1/rv/index HTTP/1.1\r\nHost: " + host + "\r\n\r\n", 400},
        {"GET /rv/index HTTP/2.0\r\nHost: " + host + "\r\n\r\n", 505},
        {"GET /rv/index HTTP/1.1\r\nHost " + host + "\r\n\r\n", 400},
        {"GET /rv/index HTTP/1.1\r\nHost: " + host + "\r\n folded\r\n\r\n", 400},
        {"GET /rv/index HTTP/1.1\r\nHost: " + host + "\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
        {"GET /rv/index HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: 99999999\r\n\r\n", 413},
        {"GET /rv/index HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: -1\r\n\r\n", 400},
        {"GET /rv/index HTTP/1.1\r\nHost: " + host + "\r\nX: " + std::string(70000, 'x') + "\r\n\r\n", 431},
        // Which length counts would be up to the reader: this one and a proxy could disagree.
        {"POST /rv/index HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: 4\r\nContent-Length: 9\r\n\r\nabcd", 400},
    };
    for (const auto& [text, status] : faelle) {
        const auto a = frage(server->port(), text);
        EXPECT_EQ(a.status, status) << text.substr(0, 80);
        // After a broken request it is unclear where the next one would begin, so the connection
        // ends with the answer.
        EXPECT_EQ(a.wert("Connection"), "close") << text.substr(0, 80);
        // The error text announced is the error text sent.
        EXPECT_EQ(a.wert("Content-Length"), std::to_string(a.koerper.size())) << text.substr(0, 80);
        EXPECT_TRUE(a.koerper.starts_with(R"({"fehler":)")) << text.substr(0, 80) << ": " << a.koerper;
    }
    EXPECT_TRUE(endpunkt->anfragen.empty());
    // A small body is read and skipped; the connection stays usable.
    const auto mit_koerper = frage(server->port(),
        "POST /rv/index HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: 4\r\n\r\nabcd");
    EXPECT_EQ(mit_koerper.status, 206);
}

// A streamed body: pieces of a stand-in source, counted as they are read.
struct Quelle {
    // Counted on the server's threads and read by the test, hence atomic.
    std::atomic<int> gelesen{0};
    std::uint64_t fehler_ab = UINT64_MAX;  // the piece that holds this byte fails
    // Seven times the index alone repeats every 256 bytes, so each 65536-byte piece would look the
    // same. The slow second term tells them apart: byte 0 is 0, byte 65536 is (0 + 261) % 256 = 5,
    // so swapped or repeated pieces show up.
    static char byte_an(std::uint64_t i) { return static_cast<char>((i * 7 + i / 251) % 256); }
    http::Koerperstrom strom(std::uint64_t laenge, std::size_t stueck) {
        // The reader keeps a pointer to this object, so a Quelle must outlive the server that
        // streams from it; the tests declare it first for that reason.
        return {laenge, stueck, [this](std::uint64_t ab, std::span<std::byte> ziel) -> std::expected<void, std::string> {
                    ++gelesen;
                    // The whole piece fails if the faulty byte lies anywhere in it, from ab up to
                    // but not including its end. The attempt has already been counted by then.
                    if (fehler_ab >= ab && fehler_ab < ab + ziel.size()) return std::unexpected("Lesefehler: Test");
                    for (std::size_t i = 0; i < ziel.size(); ++i) ziel[i] = static_cast<std::byte>(byte_an(ab + i));
                    return {};
                }};
    }
};

std::unique_ptr<dienst::Server> strom_server(Quelle& quelle, std::uint64_t laenge, std::size_t stueck) {
    dienst::Einstellungen e;
    // The source is held by reference and each request gets a fresh stream from byte 0. The status
    // is not set, so the tests see the default of 200.
    e.endpunkt = [&quelle, laenge, stueck](const Anfrage&) {
        Antwort a;
        a.strom = quelle.strom(laenge, stueck);
        return a;
    };
    auto server = dienst::Server::starte(std::move(e));
    EXPECT_TRUE(server.has_value());
    return std::move(*server);
}

TEST(Strom, KommtGanzUndInReihenfolgeAn) {
    Quelle quelle;
    // Five full pieces and one of 123 bytes, so each request takes six reads and the two together
    // the 12 expected below. The odd last piece checks that the end is neither padded nor cut.
    const std::uint64_t laenge = 5 * 65536 + 123;
    auto server = strom_server(quelle, laenge, 65536);
    const int fd = verbinde(server->port());
    ASSERT_GE(fd, 0);
    const std::string host = "127.0.0.1:" + std::to_string(server->port());
    sende(fd, get("/rv/e/a", host) + get("/rv/e/b", host));
    std::string rest;
    for (int i = 0; i < 2; ++i) {  // the connection stays usable after a stream
        const auto a = lies_antwort(fd, rest);
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.wert("Content-Length"), std::to_string(laenge));
        ASSERT_EQ(a.koerper.size(), laenge);
        for (std::uint64_t j = 0; j < laenge; ++j)
            if (a.koerper[j] != Quelle::byte_an(j)) FAIL() << "Byte " << j;
    }
    EXPECT_EQ(quelle.gelesen.load(), 12);
    // HEAD names the length and reads nothing.
    sende(fd, "HEAD /rv/e/c HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
    EXPECT_EQ(lies_antwort(fd, rest, true).wert("Content-Length"), std::to_string(laenge));
    EXPECT_EQ(quelle.gelesen.load(), 12);
    ::close(fd);
}

TEST(Strom, LesefehlerBeendetNurDieseVerbindung) {
    Quelle quelle;
    // Byte 196613 lies in the fourth piece, which runs from 196608 up to 262144, so three whole
    // pieces go out before the failure.
    quelle.fehler_ab = 3 * 65536 + 5;
    auto server = strom_server(quelle, 10 * 65536, 65536);
    const std::string host = "127.0.0.1:" + std::to_string(server->port());
    const int fd = verbinde(server->port());
    ASSERT_GE(fd, 0);
    sende(fd, get("/rv/e/a", host));
    std::string rest;
    const auto a = lies_antwort(fd, rest);
    // The head is on its way before the failing piece is read, so neither status nor length can be
    // taken back. The client notices the error from a body shorter than announced, followed by the
    // end of the connection.
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.wert("Content-Length"), std::to_string(10 * 65536));
    EXPECT_EQ(a.koerper.size(), 3u * 65536) << "die Stücke vor dem Fehler, dann das Ende der Verbindung";
    char byte;
    EXPECT_EQ(::recv(fd, &byte, 1, 0), 0);
    ::close(fd);
    // Changed once the failed stream has ended, so no reading thread is using it. The same server
    // then delivers the whole body on a new connection.
    quelle.fehler_ab = UINT64_MAX;
    EXPECT_EQ(frage(server->port(), get("/rv/e/b", host)).koerper.size(), 10u * 65536);
}

// A reader that does not read holds up the reading: only what the socket buffers take is read
// ahead, not the body.
TEST(Strom, LangsamerLeserBremstDasLesen) {
    Quelle quelle;
    const std::size_t stueck = 256 * 1024;
    // 1 GiB in pieces of 256 KiB makes 4096 pieces, far more than socket buffers take, so a server
    // that reads ahead without regard for the reader would stand out clearly.
    auto server = strom_server(quelle, std::uint64_t{1} << 30, stueck);
    const int fd = verbinde(server->port());
    ASSERT_GE(fd, 0);
    sende(fd, get("/rv/e/gross", "127.0.0.1:" + std::to_string(server->port())));
    // Until it stalls: two looks in a row see the same count, once the first piece is read (a
    // busy machine may take a while to start the connection's thread).
    int vorher = -1;
    // At most 200 looks 50 ms apart, about 10 s. The test for vorher <= 0 keeps two equal counts
    // of 0 from passing as a stall before reading has begun.
    for (int i = 0; i < 200 && (vorher <= 0 || quelle.gelesen.load() != vorher); ++i) {
        vorher = quelle.gelesen.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::uint64_t vorgelesen = static_cast<std::uint64_t>(quelle.gelesen.load()) * stueck;
    EXPECT_GT(vorgelesen, 0u);
    // 64 MiB are 256 of the 4096 pieces: generous for socket buffers, yet a small part of the
    // body.
    EXPECT_LT(vorgelesen, 64u << 20) << "liest ohne Rücksicht auf den Leser";
    // Reading on lets it go on.
    char puffer[65536];
    std::uint64_t empfangen = 0;
    // Goes 2 MiB past what had been read at the stall. The server can send no bytes it has not
    // read, so its count must have grown by the end of the loop.
    while (empfangen < vorgelesen + 8 * stueck) {
        const ssize_t n = ::recv(fd, puffer, sizeof puffer, 0);
        ASSERT_GT(n, 0);
        empfangen += static_cast<std::uint64_t>(n);
    }
    EXPECT_GT(static_cast<std::uint64_t>(quelle.gelesen.load()) * stueck, vorgelesen);
    ::close(fd);
}

TEST(Server, JedeVerbindungHatIhrenEigenenThread) {
    // The first request blocks inside the endpoint until a second one has been served: with
    // fewer threads than connections this never finishes.
    std::promise<void> zweite_fertig;
    auto signal = zweite_fertig.get_future().share();
    std::atomic<int> nummer{0};
    dienst::Einstellungen e;
    e.endpunkt = [&](const Anfrage&) {
        Antwort a;
        // The counter is raised atomically, so exactly one request sees 0 and becomes the waiting
        // one, even if both arrive together.
        if (nummer++ == 0) {
            // The time limit turns a server with too few threads into a 500 and a failed test
            // instead of a deadlock.
            a.status = signal.wait_for(std::chrono::seconds(10)) == std::future_status::ready ? 200 : 500;
        } else {
            // A promise can be set only once, so this endpoint works for exactly two requests; a
            // third would throw here.
            zweite_fertig.set_value();
        }
        return a;
    };
    auto server = dienst::Server::starte(std::move(e));
    ASSERT_TRUE(server.has_value());
    const std::string host = "127.0.0.1:" + std::to_string((*server)->port());
    // Runs on a thread of its own because this request stays blocked. The loop below waits until
    // it is inside the endpoint; otherwise the second request could come first and take the
    // waiting role.
    auto erste = std::async(std::launch::async, [&] { return frage((*server)->port(), get("/rv/a", host)); });
    while (nummer.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(frage((*server)->port(), get("/rv/b", host)).status, 200);
    EXPECT_EQ(erste.get().status, 200);
}

TEST(Server, AusnahmeImEndpunktBeendetNurDieseAnfrage) {
    dienst::Einstellungen e;
    e.endpunkt = [](const Anfrage& a) -> Antwort {
        if (a.pfad == "/wirf") throw std::runtime_error("kaputt");
        return Antwort{};
    };
    auto server = dienst::Server::starte(std::move(e));
    ASSERT_TRUE(server.has_value());
    const std::string host = "127.0.0.1:" + std::to_string((*server)->port());
    const auto a = frage((*server)->port(), get("/rv/wirf", host));
    EXPECT_EQ(a.status, 500);
    // The text of the exception goes into the answer. The next request, on a new connection, must
    // be served as usual.
    EXPECT_EQ(a.koerper, R"({"fehler":"Interner Fehler: kaputt"})");
    EXPECT_EQ(frage((*server)->port(), get("/rv/index", host)).status, 200);
}

// An answer about missing memory must not need any: with none left on the connection's
// thread, the answer prepared at start goes out whole, and the server goes on serving.
TEST(Server, OhneSpeicherDieVorbereiteteAntwort) {
    dienst::Einstellungen e;
    e.endpunkt = [](const Anfrage& a) -> Antwort {
        if (a.pfad == "/leer") {
            knapper_speicher::setze(0);  // this thread ends with the connection
            throw std::bad_alloc();
        }
        return Antwort{};
    };
    auto server = dienst::Server::starte(std::move(e));
    ASSERT_TRUE(server.has_value());
    const std::string host = "127.0.0.1:" + std::to_string((*server)->port());
    const auto a = frage((*server)->port(), get("/rv/leer", host));
    EXPECT_EQ(a.status, 503);
    // The expected body is built from the same constant and written by the JSON library, so
    // quoting and escapes agree.
    EXPECT_EQ(a.koerper, nlohmann::json({{"fehler", lesedienst::TEXT_KEIN_SPEICHER}}).dump());
    EXPECT_EQ(a.wert("Content-Length"), std::to_string(a.koerper.size()));
    // The prepared answer has to bring all its headers itself, this one included, since nothing
    // can be added without memory.
    EXPECT_EQ(a.wert("Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(a.wert("Connection"), "close");
    EXPECT_EQ(frage((*server)->port(), get("/rv/index", host)).status, 200);
}

// Whether the server has closed this connection: it reads the end (or a reset) within 10 s.
bool geschlossen(int fd) {
    pollfd warte{fd, POLLIN, 0};
    // poll reports a closed or reset connection as readable too, so the recv tells them apart: 0
    // or less is the end, a byte means it is still alive. That byte is used up, so call this only
    // where no answer is awaited. If nothing happens for 10 s the connection counts as open.
    if (::poll(&warte, 1, 10'000) <= 0) return false;
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

// At the limit, idle connections give way for a new one, the longest idle first: one kept
// alive after its answer as well as one that never sent a byte. The rest stay usable.
TEST(Server, RuhendeVerbindungenWeichenDerAeltestenZuerst) {
    // With a limit of 3, the answered connection and the two silent ones fill the server, so each
    // further one has to push another out.
    auto server = dienst::Server::starte({.hoechstens_verbindungen = 3, .endpunkt = [](const Anfrage&) { return Antwort{}; }});
    ASSERT_TRUE(server.has_value());
    const auto port = (*server)->port();
    const std::string host = "127.0.0.1:" + std::to_string(port);
    const int bedient = verbinde(port);  // answered once, then kept alive
    ASSERT_GE(bedient, 0);
    sende(bedient, get("/rv/index", host));
    std::string rest;
    // Reading the whole answer makes sure the server is done with this request. From here on the
    // connection is idle, and before the silent ones connect, which makes it the oldest.
    ASSERT_EQ(lies_antwort(bedient, rest).status, 200);
    std::vector<int> stumm;  // never send anything
    for (int i = 0; i < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a clear order
        stumm.push_back(verbinde(port));
        ASSERT_GE(stumm.back(), 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    // Each new one is answered and stays open, kept alive.
    std::vector<int> neu;
    const auto frage_neu = [&] {
        neu.push_back(verbinde(port));
        sende(neu.back(), get("/rv/index", host));
        std::string rest;
        return lies_antwort(neu.back(), rest).status;
    };
    // The fourth connection pushes out the answered one and the fifth the first silent one. Then
    // the second silent one and the two new ones are left, three again.
    EXPECT_EQ(frage_neu(), 200);
    EXPECT_TRUE(geschlossen(bedient)) << "die am längsten ruhende Verbindung weicht";
    EXPECT_EQ(frage_neu(), 200);
    EXPECT_TRUE(geschlossen(stumm[0]));
    // The newest of the first ones is still served on its own connection.
    sende(stumm[1], get("/rv/index", host));
    rest.clear();
    EXPECT_EQ(lies_antwort(stumm[1], rest).status, 200);
    for (int fd : {bedient, stumm[0], stumm[1]}) ::close(fd);
    for (int fd : neu) ::close(fd);
}

// Only when every connection is being answered is a new one turned away, with 503 at once;
// once one is free again, requests are served.
TEST(Server, NurWennAlleArbeitenBekommtEineNeue503) {
    std::promise<void> frei;
    auto los = frei.get_future().share();
    std::atomic<int> im_endpunkt{0};
    auto server = dienst::Server::starte({.hoechstens_verbindungen = 2, .endpunkt = [&](const Anfrage& a) {
        if (a.pfad == "/warte") {
            ++im_endpunkt;
            // The time limit lets these calls end even if the test stops at an assertion and the
            // promise is not set.
            los.wait_for(std::chrono::seconds(20));
        }
        return Antwort{};
    }});
    ASSERT_TRUE(server.has_value());
    const auto port = (*server)->port();
    const std::string host = "127.0.0.1:" + std::to_string(port);
    std::vector<std::future<Geantwortet>> wartend;
    for (int i = 0; i < 2; ++i)
        wartend.push_back(std::async(std::launch::async, [&] { return frage(port, get("/rv/warte", host)); }));
    for (int i = 0; i < 1000 && im_endpunkt.load() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Both places must be taken inside the endpoint before the next request. A connection still
    // idle would give way to it, and there would be no 503 to see.
    ASSERT_EQ(im_endpunkt.load(), 2);

    // The blocked requests are released only further down, so this answer has to come while both
    // are still being worked on.
    const auto zu_viel = frage(port, get("/rv/index", host));
    EXPECT_EQ(zu_viel.status, 503);
    EXPECT_EQ(zu_viel.wert("Connection"), "close");
    EXPECT_NE(zu_viel.koerper.find("Zu viele Verbindungen"), std::string::npos) << zu_viel.koerper;
    EXPECT_EQ(zu_viel.wert("Content-Length"), std::to_string(zu_viel.koerper.size()));

    frei.set_value();
    for (auto& w : wartend) EXPECT_EQ(w.get().status, 200);
    Geantwortet danach;
    const auto bis = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A client can have its answer before the server counts that connection as free, so a 503 is
    // still possible for a moment and is tried again, for up to 10 s.
    while (danach.status != 200 && std::chrono::steady_clock::now() < bis) {
        danach = frage(port, get("/rv/index", host));
        if (danach.status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(danach.status, 200);
}

// A head that trickles in below the minimum rate is answered 408 and closed before the head
// limit is up; one that arrives at once after a long idle wait is served.
TEST(Server, TroepfelnderKopfWirdVorDerFristGeschlossen) {
    // The limit is set so that the minimum rate and not this limit must end the request. One byte
    // per 200 ms is 5 bytes a second against 1024 required, while the whole head of about 49 bytes
    // would take about 9.8 s and still fit.
    const auto kopf_frist = std::chrono::seconds(10);
    auto server = dienst::Server::starte({.kopf_frist = kopf_frist,
                                          .kopf_schonfrist = std::chrono::milliseconds(300),
                                          .kopf_mindestrate = 1024,
                                          .endpunkt = [](const Anfrage&) { return Antwort{}; }});
    ASSERT_TRUE(server.has_value());
    const auto port = (*server)->port();
    const std::string anfrage = get("/rv/index", "127.0.0.1:" + std::to_string(port));
    const int langsam = verbinde(port);
    ASSERT_GE(langsam, 0);
    const auto anfang = std::chrono::steady_clock::now();
    std::size_t gesendet = 0;
    for (; gesendet < anfrage.size(); ++gesendet) {
        if (::send(langsam, &anfrage[gesendet], 1, MSG_NOSIGNAL) != 1) break;
        pollfd antwort{langsam, POLLIN, 0};
        // The poll is both the pause between two bytes and the look for an early answer, so
        // sending stops as soon as the server has replied.
        if (::poll(&antwort, 1, 200) > 0) break;  // answered before the head was complete
    }
    std::string rest;
    const auto a = lies_antwort(langsam, rest);
    ::close(langsam);
    EXPECT_EQ(a.status, 408);
    // The answer came while the head was still incomplete, so it cannot be a reply to a finished
    // request.
    EXPECT_LT(gesendet, anfrage.size());
    EXPECT_LT(std::chrono::steady_clock::now() - anfang, kopf_frist);
    EXPECT_EQ(a.koerper, R"({"fehler":"Anfrage kam nicht rechtzeitig an"})");
    EXPECT_EQ(a.wert("X-Content-Type-Options"), "nosniff");
}

// A head sent byte by byte must be complete within the limit after its first byte; waiting
// idle for the first byte does not count against it.
TEST(Server, KopfMussInDerFristGanzAnkommen) {
    auto server = dienst::Server::starte({.kopf_frist = std::chrono::milliseconds(400),
                                          .endpunkt = [](const Anfrage&) { return Antwort{}; }});
    ASSERT_TRUE(server.has_value());
    const auto port = (*server)->port();
    // The filler brings the head to about 120 bytes. At one byte per 50 ms that takes about 6 s,
    // far beyond the limit of 400 ms.
    const std::string anfrage = get("/rv/index", "127.0.0.1:" + std::to_string(port), "X-Fuell: " + std::string(60, 'x') + "\r\n");

    const int langsam = verbinde(port);
    ASSERT_GE(langsam, 0);
    std::size_t gesendet = 0;
    for (; gesendet < anfrage.size(); ++gesendet) {
        if (::send(langsam, &anfrage[gesendet], 1, MSG_NOSIGNAL) != 1) break;
        pollfd antwort{langsam, POLLIN, 0};
        if (::poll(&antwort, 1, 50) > 0) break;  // answered before the head was complete
    }
    std::string rest;
    const auto a = lies_antwort(langsam, rest);
    ::close(langsam);
    EXPECT_EQ(a.status, 408);
    EXPECT_LT(gesendet, anfrage.size());
    EXPECT_EQ(a.wert("Content-Length"), std::to_string(a.koerper.size()));

    const int ruhig = verbinde(port);
    ASSERT_GE(ruhig, 0);
    // Twice the limit passes without a byte. The request then arrives in one go and must be
    // served, because the time counts from the first byte and not from the connection.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    sende(ruhig, anfrage);
    rest.clear();
    EXPECT_EQ(lies_antwort(ruhig, rest).status, 200);
    ::close(ruhig);
}

TEST(Server, StopBeendetOffeneVerbindungenUndGibtDenPortFrei) {
    auto server = dienst::Server::starte({.endpunkt = [](const Anfrage&) { return Antwort{}; }});
    ASSERT_TRUE(server.has_value());
    const auto port = (*server)->port();
    const int ruhend = verbinde(port);  // an idle keep-alive connection
    ASSERT_GE(ruhend, 0);
    sende(ruhend, get("/rv/index", "127.0.0.1:" + std::to_string(port)));
    std::string rest;
    // With its answer read, the connection is idle, and the server's thread is waiting for a
    // request that will not come. stoppe has to end that wait.
    EXPECT_EQ(lies_antwort(ruhend, rest).status, 200);

    const auto anfang = std::chrono::steady_clock::now();
    (*server)->stoppe();
    EXPECT_LT(std::chrono::steady_clock::now() - anfang, std::chrono::seconds(4));
    char byte;
    // The server closes in an orderly way, giving 0 rather than an error or a timeout.
    EXPECT_EQ(::recv(ruhend, &byte, 1, 0), 0);
    ::close(ruhend);
    EXPECT_EQ(verbinde(port), -1);
    (*server)->stoppe();  // twice is harmless

    // The server closed the idle connection first, so remains of it may linger on this port for a
    // while. A new start on the same port must work at once all the same.
    auto wieder = dienst::Server::starte({.port = port});
    ASSERT_TRUE(wieder.has_value()) << wieder.error();
    EXPECT_EQ((*wieder)->port(), port);
}

TEST(Server, BelegterPortUndFalschesPraefixSindFehler) {
    auto erster = dienst::Server::starte({});
    ASSERT_TRUE(erster.has_value());
    const auto port = (*erster)->port();
    // The first server is still running and holds the port. The second must fail at the start,
    // with a message that names port and address.
    const auto zweiter = dienst::Server::starte({.port = port});
    ASSERT_FALSE(zweiter.has_value());
    EXPECT_NE(zweiter.error().find("Port " + std::to_string(port) + " auf 127.0.0.1"), std::string::npos)
        << zweiter.error();
    // A prefix must begin with a slash, have something behind it, not end in a slash and hold
    // neither a blank nor a question mark. A wrong one stops the start instead of giving a server
    // whose paths match nothing.
    for (const char* praefix : {"", "/", "rv", "/rv/", "/r v", "/a?b"})
        EXPECT_FALSE(dienst::Server::starte({.praefix = praefix}).has_value()) << praefix;
}

TEST(Aufruf, PortUndProjektWerdenAuseinandergehalten) {
    struct Fall {
        std::vector<std::string> argumente;
        std::uint16_t port;
        std::optional<std::string> projekt;
    };
    // Port 0 stands both for "not given" and for an explicit 0. Option and file may come in either
    // order, and after "--" a name that starts with a dash is a file, not an option.
    const std::vector<Fall> faelle = {
        {{}, 0, std::nullopt},
        {{"p.rv3d"}, 0, "p.rv3d"},
        {{"--port", "8080", "p.rv3d"}, 8080, "p.rv3d"},
        {{"p.rv3d", "--port", "0"}, 0, "p.rv3d"},
        {{"--port=65535"}, 65535, std::nullopt},
        {{"--port", "9000"}, 9000, std::nullopt},
        {{"--", "-seltsam.rv3d"}, 0, "-seltsam.rv3d"},
    };
    for (const auto& fall : faelle) {
        const auto aufruf = dienst::lies_aufruf(fall.argumente);
        ASSERT_TRUE(aufruf.has_value()) << aufruf.error();
        EXPECT_EQ(aufruf->port, fall.port);
        EXPECT_EQ(aufruf->projekt, fall.projekt);
    }
    // 65536 is one past the 16-bit range and would wrap to 0, a port accepted above, so the range
    // has to be checked before the value is narrowed. An empty value is an invalid port, while an
    // option without a value has a message of its own.
    const std::vector<std::pair<std::vector<std::string>, std::string>> fehler = {
        {{"--port"}, "--port braucht eine Zahl"},
        {{"--port", "abc"}, "Ungültiger Port: \"abc\""},
        {{"--port", "65536"}, "Ungültiger Port: \"65536\""},
        {{"--port", "-1"}, "Ungültiger Port: \"-1\""},
        {{"--port="}, "Ungültiger Port: \"\""},
        {{"--verbose"}, "Unbekannte Option: --verbose"},
        {{"a.rv3d", "b.rv3d"}, "Mehr als eine Projektdatei angegeben: b.rv3d"},
    };
    for (const auto& [argumente, meldung] : fehler) {
        const auto aufruf = dienst::lies_aufruf(argumente);
        ASSERT_FALSE(aufruf.has_value()) << meldung;
        // Only the beginning is compared, so a message may go on after the expected text.
        EXPECT_EQ(aufruf.error().substr(0, meldung.size()), meldung);
    }
}
