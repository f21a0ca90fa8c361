// The reading endpoint against a real project file: addresses, the index, the range rules
// with their caps, the headers of every answer, and what a failed open or read answers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <unistd.h>

#include "lesedienst/bediene.hpp"
#include "lesedienst/oeffne.hpp"
#include "lesedienst/wahl.hpp"
#include "testcontainer.hpp"

namespace {

using http::Anfrage;
using http::Antwort;
using testcontainer::Container;

constexpr std::uint64_t MiB = 1048576;

std::string muster(std::size_t n, int saat) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(saat)) % 251);
    return s;
}

const std::string KLEIN = muster(300, 1);
const std::string VIDEO_ANFANG = muster(4096, 2);

Container projekt() {
    Container c;
    c.eintraege = {
        {.name = "manifest.json", .daten = R"({"format":"rv3d","formatVersion":"0.3","dateien":[]})"},
        {.name = "video/haltung.mp4", .daten = VIDEO_ANFANG, .loch = 10 * MiB - 4096},
        {.name = "gross.bin", .loch = 100000000},
        {.name = "genau64.bin", .loch = 64 * MiB},
        {.name = "ueber64.bin", .loch = 64 * MiB + 1},
        {.name = "klein.bin", .daten = KLEIN},
        {.name = "leer.bin"},
        {.name = "bericht.pdf", .daten = "%PDF-1.4\n"},
        {.name = "fotos/Bild.JPG", .daten = "jpegdaten"},
        {.name = "a+b ä.txt", .daten = "plus"},
    };
    return c;
}

std::string kopf(const Antwort& a, std::string_view name) {
    const std::string* w = http::kopfwert(a.kopfzeilen, name);
    return w ? *w : "<fehlt>";
}

Antwort frage(std::string pfad, std::optional<std::string> range = std::nullopt, std::string methode = "GET") {
    Anfrage a{std::move(methode), std::move(pfad), {}};
    if (range) a.kopfzeilen.emplace("Range", *range);
    return lesedienst::bediene(a);
}

void pruefe_grundkoepfe(const Antwort& a) {
    EXPECT_EQ(kopf(a, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(kopf(a, "Access-Control-Allow-Headers"), "Range");
    EXPECT_EQ(kopf(a, "Access-Control-Expose-Headers"), "Content-Range, Content-Length, Accept-Ranges");
    EXPECT_EQ(kopf(a, "Cache-Control"), "no-store");
}

class Bediene : public ::testing::Test {
protected:
    void SetUp() override {
        pfad = ordner.pfad("projekt.rv3d");
        testcontainer::schreibe(testcontainer::baue(projekt()), pfad);
        lesedienst::waehle_datei(pfad);
    }
    testcontainer::Tempordner ordner;
    std::string pfad;
};

TEST_F(Bediene, BereicheNachTabelle) {
    struct Fall {
        std::string methode;
        std::string pfad;
        std::optional<std::string> range;
        int status;
        std::string content_range;  // "<fehlt>" when there must be none
        std::uint64_t laenge;       // Content-Length and, for GET, the body's length
    };
    const std::string fehlt = "<fehlt>";
    const std::vector<Fall> faelle = {
        {"GET", "/e/klein.bin", std::nullopt, 200, fehlt, 300},
        {"GET", "/e/video%2Fhaltung.mp4", "bytes=0-", 206, "bytes 0-4194303/10485760", 4194304},
        {"GET", "/e/gross.bin", "bytes=0-99999999", 206, "bytes 0-33554431/100000000", 33554432},
        {"GET", "/e/gross.bin", "bytes=-40000000", 206, "bytes 60000000-93554431/100000000", 33554432},
        {"GET", "/e/gross.bin", "bytes=99999990-", 206, "bytes 99999990-99999999/100000000", 10},
        {"GET", "/e/klein.bin", "bytes=-500", 206, "bytes 0-299/300", 300},
        {"GET", "/e/klein.bin", "bytes=-100", 206, "bytes 200-299/300", 100},
        {"GET", "/e/klein.bin", "bytes=0-9,20-29", 206, "bytes 0-9/300", 10},
        {"GET", "/e/klein.bin", "bytes=+10-+19", 206, "bytes 10-19/300", 10},
        {"GET", "/e/klein.bin", "  bytes= 10 - 19 ", 206, "bytes 10-19/300", 10},
        {"GET", "/e/klein.bin", "bytes=299-", 206, "bytes 299-299/300", 1},
        {"GET", "/e/klein.bin", "bytes=10-99999999999", 206, "bytes 10-299/300", 290},
        {"GET", "/e/klein.bin", "bytes=-0", 416, "bytes */300", 0},
        {"GET", "/e/klein.bin", "bytes=5-2", 416, "bytes */300", 0},
        {"GET", "/e/klein.bin", "bytes=abc", 416, "bytes */300", 0},
        {"GET", "/e/klein.bin", "items=0-1", 416, "bytes */300", 0},
        {"GET", "/e/klein.bin", "Bytes=0-1", 416, "bytes */300", 0},
        {"GET", "/e/klein.bin", "bytes=300-", 416, "bytes */300", 0},
        {"GET", "/e/klein.bin", "bytes=5", 416, "bytes */300", 0},
        {"GET", "/e/klein.bin", "bytes=-", 416, "bytes */300", 0},
        {"GET", "/e/klein.bin", "bytes=--5", 416, "bytes */300", 0},
        {"GET", "/e/klein.bin", "bytes=-+", 416, "bytes */300", 0},
        {"GET", "/e/klein.bin", "bytes=0-18446744073709551616", 416, "bytes */300", 0},
        {"GET", "/e/klein.bin", "bytes=18446744073709551615-", 416, "bytes */300", 0},
        {"GET", "/e/leer.bin", "bytes=0-0", 416, "bytes */0", 0},
        {"GET", "/e/leer.bin", "bytes=-5", 416, "bytes */0", 0},
        {"GET", "/e/leer.bin", "bytes=0-", 416, "bytes */0", 0},
        {"GET", "/e/leer.bin", std::nullopt, 200, fehlt, 0},
        {"GET", "/e/genau64.bin", std::nullopt, 200, fehlt, 67108864},
        {"HEAD", "/e/video/haltung.mp4", "bytes=0-", 206, "bytes 0-4194303/10485760", 4194304},
        {"HEAD", "/e/genau64.bin", std::nullopt, 200, fehlt, 67108864},
        {"POST", "/e/klein.bin", "bytes=1-2", 206, "bytes 1-2/300", 2},
        // a Range value that is not text counts as absent: the whole entry
        {"GET", "/e/klein.bin", std::string("bytes=0-1\xff"), 200, fehlt, 300},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.methode + " " + f.pfad + " Range: " + f.range.value_or("(keiner)"));
        const Antwort a = frage(f.pfad, f.range, f.methode);
        pruefe_grundkoepfe(a);
        EXPECT_EQ(a.status, f.status);
        EXPECT_EQ(kopf(a, "Content-Range"), f.content_range);
        if (f.status == 416) {
            EXPECT_EQ(kopf(a, "Content-Length"), fehlt);
            EXPECT_TRUE(a.koerper.empty());
            continue;
        }
        EXPECT_EQ(kopf(a, "Accept-Ranges"), "bytes");
        EXPECT_EQ(kopf(a, "Content-Length"), std::to_string(f.laenge));
        EXPECT_EQ(a.koerper.size(), f.methode == "HEAD" ? 0 : f.laenge);
    }
}

TEST_F(Bediene, LiefertDieRichtigenBytes) {
    EXPECT_EQ(frage("/e/klein.bin").koerper, KLEIN);
    EXPECT_EQ(frage("/e/klein.bin", "bytes=-100").koerper, KLEIN.substr(200));
    EXPECT_EQ(frage("/e/klein.bin", "bytes=17-41").koerper, KLEIN.substr(17, 25));
    const Antwort video = frage("/e/video%2Fhaltung.mp4", "bytes=4000-4199");
    EXPECT_EQ(video.koerper, VIDEO_ANFANG.substr(4000) + std::string(104, '\0'));
    EXPECT_EQ(frage("/e/a+b%20%C3%A4.txt").koerper, "plus");
}

TEST_F(Bediene, GrosserEintragOhneRangeUndInhaltstypen) {
    const Antwort gross = frage("/e/ueber64.bin");
    EXPECT_EQ(gross.status, 400);
    EXPECT_EQ(gross.koerper, R"({"fehler":"Großer Eintrag: bitte Byte-Bereich anfragen"})");
    EXPECT_EQ(kopf(gross, "Content-Type"), "application/json");
    pruefe_grundkoepfe(gross);

    EXPECT_EQ(kopf(frage("/e/bericht.pdf"), "Content-Type"), "application/octet-stream");
    EXPECT_EQ(kopf(frage("/e/fotos/Bild.JPG"), "Content-Type"), "image/jpeg");
    EXPECT_EQ(kopf(frage("/e/video%2Fhaltung.mp4", "bytes=0-1"), "Content-Type"), "video/mp4");
    EXPECT_EQ(kopf(frage("/e/manifest.json"), "Content-Type"), "application/json");
    EXPECT_EQ(kopf(frage("/e/leer.bin"), "Content-Type"), "application/octet-stream");
}

TEST_F(Bediene, AdressenUndFehlendeEintraege) {
    struct Fall {
        std::string pfad;
        int status;
        std::string koerper;
    };
    const std::vector<Fall> faelle = {
        {"/e/", 404, R"({"fehler":"Fehlt in Projektdatei: "})"},
        {"/e/nicht.da", 404, R"({"fehler":"Fehlt in Projektdatei: nicht.da"})"},
        {"/e/a%2Bb%20%C3%A4.txt", 200, "plus"},               // %2B is a plus sign
        {"/e/a+b%20%C3%A4.txt?x=1", 200, "plus"},             // query ignored
        {"/e/video%2fhaltung.mp4%zz", 404, R"({"fehler":"Fehlt in Projektdatei: video/haltung.mp4%zz"})"},
        {"/e/%FF", 404, "{\"fehler\":\"Fehlt in Projektdatei: \xEF\xBF\xBD\"}"},
        {"/e/..%2F..%2Fetc%2Fpasswd", 404, R"({"fehler":"Fehlt in Projektdatei: ../../etc/passwd"})"},
        {"/indexx", 404, R"({"fehler":"Unbekannte Adresse"})"},
        {"/", 404, R"({"fehler":"Unbekannte Adresse"})"},
        {"/E/klein.bin", 404, R"({"fehler":"Unbekannte Adresse"})"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.pfad);
        const Antwort a = frage(f.pfad);
        EXPECT_EQ(a.status, f.status);
        EXPECT_EQ(a.koerper, f.koerper);
        pruefe_grundkoepfe(a);
        if (f.status == 404) {
            EXPECT_EQ(kopf(a, "Content-Type"), "application/json");
        }
    }
}

TEST_F(Bediene, IndexIstKompaktUndSortiert) {
    const Antwort a = frage("/index?t=123");
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(kopf(a, "Content-Type"), "application/json");
    pruefe_grundkoepfe(a);
    const auto bild = testcontainer::baue(projekt());
    const auto j = nlohmann::json::parse(a.koerper);
    EXPECT_EQ(j.dump(), a.koerper);  // compact, keys in sorted order
    EXPECT_EQ(j["kennung"], pfad);
    EXPECT_EQ(j["name"], "projekt.rv3d");
    EXPECT_EQ(j["groesse"], bild.groesse);
    const auto c = projekt();
    ASSERT_EQ(j["eintraege"].size(), c.eintraege.size());
    for (std::size_t i = 0; i < c.eintraege.size(); ++i) {
        const auto& e = j["eintraege"][c.eintraege[i].name];
        EXPECT_EQ(e["groesse"], c.eintraege[i].groesse()) << c.eintraege[i].name;
        EXPECT_EQ(e["offset"], bild.datenbeginn[i]) << c.eintraege[i].name;
    }
}

TEST_F(Bediene, OptionsSiehtKeinProjektAn) {
    for (const std::string p : {"/index", "/e/klein.bin", "/irgendwas"}) {
        const Antwort a = frage(p, std::nullopt, "OPTIONS");
        EXPECT_EQ(a.status, 204);
        EXPECT_TRUE(a.koerper.empty());
        pruefe_grundkoepfe(a);
        EXPECT_EQ(a.kopfzeilen.size(), 4u);
    }
    EXPECT_EQ(lesedienst::GEOEFFNET.offen, nullptr);  // nothing was opened for it
}

// HEAD and empty ranges read nothing; a failed read fails only that request.
TEST_F(Bediene, LesefehlerNachDemOeffnen) {
    ASSERT_EQ(frage("/index").status, 200);
    ASSERT_EQ(::truncate(pfad.c_str(), 200 * static_cast<off_t>(MiB)), 0);  // cuts into ueber64.bin

    const Antwort kopf_nur = frage("/e/ueber64.bin", "bytes=0-", "HEAD");
    EXPECT_EQ(kopf_nur.status, 206);
    EXPECT_EQ(kopf(kopf_nur, "Content-Length"), "4194304");

    const Antwort hinten = frage("/e/ueber64.bin", "bytes=-10");
    EXPECT_EQ(hinten.status, 500);
    EXPECT_EQ(hinten.koerper, R"x({"fehler":"Datei ist abgeschnitten (Download unvollständig?)"})x");
    pruefe_grundkoepfe(hinten);

    EXPECT_EQ(frage("/e/video%2Fhaltung.mp4", "bytes=0-4095").koerper, VIDEO_ANFANG);
}

TEST(BedieneOhneProjekt, OhneAuswahlLeer) {
    for (const std::string m : {"GET", "HEAD", "OPTIONS"}) {
        const Antwort a = frage("/index", std::nullopt, m);
        EXPECT_EQ(a.status, 204) << m;
        EXPECT_TRUE(a.koerper.empty());
        EXPECT_EQ(a.kopfzeilen.size(), 4u);
        pruefe_grundkoepfe(a);
    }
}

TEST(BedieneOhneProjekt, FehlgeschlagenesOeffnenFuerJedeAdresse) {
    testcontainer::Tempordner ordner;
    const std::string pfad = ordner.pfad("kaputt.rv3d");
    Container c = projekt();
    c.eintraege[4].methode = 8;
    testcontainer::schreibe(testcontainer::baue(c), pfad);
    lesedienst::waehle_datei(pfad);
    for (const std::string p : {"/index", "/e/klein.bin", "/gibtsnicht"}) {
        const Antwort a = frage(p);
        EXPECT_EQ(a.status, 500) << p;
        EXPECT_EQ(a.koerper, R"({"fehler":"Nicht unterstützte Kompression in ueber64.bin"})");
        EXPECT_EQ(kopf(a, "Content-Type"), "application/json");
        pruefe_grundkoepfe(a);
    }
}

TEST(Kopfwert, NamenOhneGrossKlein) {
    http::Kopfzeilen k = {{"Host", "a"}, {"RANGE", "bytes=1-2"}, {"range", "bytes=3-4"}, {"Rang", "x"}};
    k.emplace("Range", "bytes=5-6");
    ASSERT_NE(http::kopfwert(k, "Range"), nullptr);
    EXPECT_EQ(*http::kopfwert(k, "Range"), "bytes=1-2");  // the first of its name
    EXPECT_EQ(k.count("rAnGe"), 3u);
    EXPECT_EQ(*http::kopfwert(k, "rang"), "x");
    EXPECT_EQ(http::kopfwert(k, "Accept"), nullptr);
    EXPECT_EQ(http::kopfwert(k, "Ranges"), nullptr);
    EXPECT_EQ(http::kopfwert(k, "Hos"), nullptr);
}

}  // namespace

namespace {

// A project whose data offsets are not known yet (as for a remote source, where local headers
// are read at first use): the index shows the header offsets until an entry has been read, a
// damaged header fails only the requests for that entry, and a repaired one is read next time.
TEST(BedieneSpaeteOffsets, ErsteNutzungLiestDenKopf) {
    testcontainer::Tempordner ordner;
    Container c;
    c.eintraege = {{.name = "a.txt", .daten = "AAAA"}, {.name = "b.txt", .daten = "BBBB", .kopf_kaputt = true}};
    const auto bild = testcontainer::baue(c);
    const std::string pfad = testcontainer::schreibe(bild, ordner.pfad("spaet.rv3d"));
    auto geoeffnet = lesedienst::oeffne_datei(pfad);
    ASSERT_FALSE(geoeffnet);  // read at open, the damaged header refuses a local file at once

    // The same container indexed without its local headers.
    const int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
    lesedienst::Projekt projekt{"spaet.rv3d", lesedienst::Datei{std::make_shared<const lesedienst::Dateihandle>(fd)},
                                bild.groesse, {}, false};
    const std::uint64_t kopf_a = bild.datenbeginn[0] - 30 - 5;
    const std::uint64_t kopf_b = bild.datenbeginn[1] - 30 - 5;
    projekt.eintraege.try_emplace("a.txt", kopf_a, 4);
    projekt.eintraege.try_emplace("b.txt", kopf_b, 4);
    lesedienst::waehle_datei(pfad);
    {
        std::lock_guard lock(lesedienst::GEOEFFNET.sperre);
        lesedienst::GEOEFFNET.offen = std::make_shared<const lesedienst::Offen>(lesedienst::Offen{pfad, std::move(projekt)});
    }

    auto offset_im_index = [](const std::string& name) {
        return nlohmann::json::parse(frage("/index").koerper)["eintraege"][name]["offset"].get<std::uint64_t>();
    };
    EXPECT_EQ(offset_im_index("a.txt"), kopf_a);
    EXPECT_EQ(frage("/e/a.txt").koerper, "AAAA");
    EXPECT_EQ(offset_im_index("a.txt"), bild.datenbeginn[0]);

    const Antwort kaputt = frage("/e/b.txt");
    EXPECT_EQ(kaputt.status, 500);
    EXPECT_EQ(kaputt.koerper, R"({"fehler":"Eintrag beschädigt: b.txt"})");
    EXPECT_EQ(frage("/e/b.txt", std::nullopt, "HEAD").status, 200);  // HEAD reads nothing
    EXPECT_EQ(offset_im_index("b.txt"), kopf_b);

    const int schreib = ::open(pfad.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(::pwrite(schreib, "PK\x03\x04", 4, static_cast<off_t>(kopf_b)), 4);
    ::close(schreib);
    EXPECT_EQ(frage("/e/b.txt").koerper, "BBBB");
    EXPECT_EQ(offset_im_index("b.txt"), bild.datenbeginn[1]);
}

}  // namespace
