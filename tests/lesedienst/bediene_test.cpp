// The reading endpoint against a real project file: addresses, the index, the range rules
// with their caps (held answers) and without (streamed answers), the headers of every answer,
// and what a failed open or read answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <expected>

#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <unistd.h>

#include "http/ganze_antwort.hpp"
#include "knapper_speicher.hpp"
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
// More than three pieces of a stream, the last one short.
const std::string STUECKE = muster(3 * lesedienst::STROM_STUECK + 17, 3);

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
        {.name = "stuecke.bin", .daten = STUECKE},
    };
    return c;
}

std::string kopf(const Antwort& a, std::string_view name) {
    const std::string* w = http::kopfwert(a.kopfzeilen, name);
    return w ? *w : "<fehlt>";
}

using lesedienst::Lieferung;

Antwort frage(std::string pfad, std::optional<std::string> range = std::nullopt, std::string methode = "GET",
              Lieferung lieferung = Lieferung::Ganz) {
    Anfrage a{std::move(methode), std::move(pfad), {}};
    if (range) a.kopfzeilen.emplace("Range", *range);
    return lesedienst::bediene(a, lieferung);
}

Antwort strom(std::string pfad, std::optional<std::string> range = std::nullopt, std::string methode = "GET") {
    return frage(std::move(pfad), std::move(range), std::move(methode), Lieferung::Strom);
}

// The body as a client receives it: held, or pulled from the stream piece by piece as the
// server does. A failed piece ends it with the error text.
std::expected<std::string, std::string> empfange(const Antwort& a) {
    if (!a.strom) return a.koerper;
    EXPECT_TRUE(a.koerper.empty());
    std::string aus;
    std::vector<std::byte> stueck(a.strom->stueck);
    for (std::uint64_t ab = 0; ab < a.strom->laenge;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(stueck.size(), a.strom->laenge - ab));
        if (auto r = a.strom->lies(ab, {stueck.data(), n}); !r) return std::unexpected(r.error());
        aus.append(reinterpret_cast<const char*>(stueck.data()), n);
        ab += n;
    }
    return aus;
}

void pruefe_grundkoepfe(const Antwort& a) {
    EXPECT_EQ(kopf(a, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(kopf(a, "Access-Control-Allow-Headers"), "Range");
    EXPECT_EQ(kopf(a, "Access-Control-Expose-Headers"), "Content-Range, Content-Length, Accept-Ranges");
    EXPECT_EQ(kopf(a, "Cache-Control"), "no-store");
    EXPECT_EQ(kopf(a, "X-Content-Type-Options"), "nosniff");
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

// Held answers are capped; streamed answers are not. The cases where the two differ name the
// streamed result apart; every other rule is the same for both.
TEST_F(Bediene, BereicheNachTabelle) {
    struct Ergebnis {
        int status;
        std::string content_range;  // "<fehlt>" when there must be none
        std::uint64_t laenge;       // Content-Length and, for GET, the body's length
    };
    struct Fall {
        std::string methode;
        std::string pfad;
        std::optional<std::string> range;
        Ergebnis gekappt;
        std::optional<Ergebnis> gestreamt;  // when it differs
    };
    const std::string fehlt = "<fehlt>";
    const std::vector<Fall> faelle = {
        {"GET", "/e/klein.bin", std::nullopt, {200, fehlt, 300}},
        {"GET", "/e/video%2Fhaltung.mp4", "bytes=0-", {206, "bytes 0-4194303/10485760", 4194304},
         Ergebnis{206, "bytes 0-10485759/10485760", 10485760}},
        {"GET", "/e/gross.bin", "bytes=0-99999999", {206, "bytes 0-33554431/100000000", 33554432},
         Ergebnis{206, "bytes 0-99999999/100000000", 100000000}},
        {"GET", "/e/gross.bin", "bytes=-40000000", {206, "bytes 60000000-93554431/100000000", 33554432},
         Ergebnis{206, "bytes 60000000-99999999/100000000", 40000000}},
        {"GET", "/e/gross.bin", "bytes=99999990-", {206, "bytes 99999990-99999999/100000000", 10}},
        {"GET", "/e/gross.bin", "bytes=5-5", {206, "bytes 5-5/100000000", 1}},
        {"GET", "/e/klein.bin", "bytes=-500", {206, "bytes 0-299/300", 300}},
        {"GET", "/e/klein.bin", "bytes=-100", {206, "bytes 200-299/300", 100}},
        {"GET", "/e/klein.bin", "bytes=0-9,20-29", {206, "bytes 0-9/300", 10}},
        {"GET", "/e/klein.bin", "bytes=+10-+19", {206, "bytes 10-19/300", 10}},
        {"GET", "/e/klein.bin", "  bytes= 10 - 19 ", {206, "bytes 10-19/300", 10}},
        {"GET", "/e/klein.bin", "bytes=299-", {206, "bytes 299-299/300", 1}},
        {"GET", "/e/klein.bin", "bytes=10-99999999999", {206, "bytes 10-299/300", 290}},
        {"GET", "/e/klein.bin", "bytes=-0", {416, "bytes */300", 0}},
        {"GET", "/e/klein.bin", "bytes=5-2", {416, "bytes */300", 0}},
        {"GET", "/e/klein.bin", "bytes=abc", {416, "bytes */300", 0}},
        {"GET", "/e/klein.bin", "items=0-1", {416, "bytes */300", 0}},
        {"GET", "/e/klein.bin", "Bytes=0-1", {416, "bytes */300", 0}},
        {"GET", "/e/klein.bin", "bytes=300-", {416, "bytes */300", 0}},
        {"GET", "/e/klein.bin", "bytes=5", {416, "bytes */300", 0}},
        {"GET", "/e/klein.bin", "bytes=-", {416, "bytes */300", 0}},
        {"GET", "/e/klein.bin", "bytes=--5", {416, "bytes */300", 0}},
        {"GET", "/e/klein.bin", "bytes=-+", {416, "bytes */300", 0}},
        {"GET", "/e/klein.bin", "bytes=0-18446744073709551616", {416, "bytes */300", 0}},
        {"GET", "/e/klein.bin", "bytes=18446744073709551615-", {416, "bytes */300", 0}},
        {"GET", "/e/leer.bin", "bytes=0-0", {416, "bytes */0", 0}},
        {"GET", "/e/leer.bin", "bytes=-5", {416, "bytes */0", 0}},
        {"GET", "/e/leer.bin", "bytes=0-", {416, "bytes */0", 0}},
        {"GET", "/e/leer.bin", std::nullopt, {200, fehlt, 0}},
        {"GET", "/e/genau64.bin", std::nullopt, {200, fehlt, 67108864}},
        {"HEAD", "/e/video/haltung.mp4", "bytes=0-", {206, "bytes 0-4194303/10485760", 4194304},
         Ergebnis{206, "bytes 0-10485759/10485760", 10485760}},
        {"HEAD", "/e/genau64.bin", std::nullopt, {200, fehlt, 67108864}},
        {"POST", "/e/klein.bin", "bytes=1-2", {206, "bytes 1-2/300", 2}},
        // a Range value that is not text counts as absent: the whole entry
        {"GET", "/e/klein.bin", std::string("bytes=0-1\xff"), {200, fehlt, 300}},
    };
    for (const auto& f : faelle) {
        for (const Lieferung lieferung : {Lieferung::Ganz, Lieferung::Strom}) {
            const bool gestreamt = lieferung == Lieferung::Strom;
            SCOPED_TRACE(f.methode + " " + f.pfad + " Range: " + f.range.value_or("(keiner)") +
                         (gestreamt ? " gestreamt" : " gekappt"));
            const Ergebnis& soll = gestreamt && f.gestreamt ? *f.gestreamt : f.gekappt;
            const Antwort a = frage(f.pfad, f.range, f.methode, lieferung);
            pruefe_grundkoepfe(a);
            EXPECT_EQ(a.status, soll.status);
            EXPECT_EQ(kopf(a, "Content-Range"), soll.content_range);
            if (soll.status == 416) {
                EXPECT_EQ(kopf(a, "Content-Length"), fehlt);
                EXPECT_TRUE(a.koerper.empty());
                EXPECT_FALSE(a.strom);
                continue;
            }
            EXPECT_EQ(kopf(a, "Accept-Ranges"), "bytes");
            EXPECT_EQ(kopf(a, "Content-Length"), std::to_string(soll.laenge));
            const bool mit_daten = f.methode != "HEAD" && soll.laenge > 0;
            // Only streamed answers stream, and only when there is something to send.
            EXPECT_EQ(a.strom.has_value(), gestreamt && mit_daten);
            EXPECT_EQ(a.strom ? a.strom->laenge : a.koerper.size(), mit_daten ? soll.laenge : 0);
        }
    }
}

TEST_F(Bediene, LiefertDieRichtigenBytes) {
    const std::size_t S = lesedienst::STROM_STUECK;
    struct Fall {
        std::string pfad;
        std::optional<std::string> range;
        std::string soll;
    };
    const std::vector<Fall> faelle = {
        {"/e/klein.bin", std::nullopt, KLEIN},
        {"/e/klein.bin", "bytes=-100", KLEIN.substr(200)},
        {"/e/klein.bin", "bytes=17-41", KLEIN.substr(17, 25)},
        {"/e/video%2Fhaltung.mp4", "bytes=4000-4199", VIDEO_ANFANG.substr(4000) + std::string(104, '\0')},
        {"/e/a+b%20%C3%A4.txt", std::nullopt, "plus"},
        // across the pieces of a stream: whole, from inside a piece to the end, a piece's edges
        {"/e/stuecke.bin", std::nullopt, STUECKE},
        {"/e/stuecke.bin", "bytes=100-", STUECKE.substr(100)},
        {"/e/stuecke.bin", "bytes=" + std::to_string(S - 1) + "-" + std::to_string(2 * S), STUECKE.substr(S - 1, S + 2)},
        {"/e/stuecke.bin", "bytes=-18", STUECKE.substr(3 * S - 1)},
    };
    for (const auto& f : faelle) {
        for (const Lieferung lieferung : {Lieferung::Ganz, Lieferung::Strom}) {
            SCOPED_TRACE(f.pfad + " " + f.range.value_or("") + (lieferung == Lieferung::Strom ? " gestreamt" : ""));
            const auto koerper = empfange(frage(f.pfad, f.range, "GET", lieferung));
            ASSERT_TRUE(koerper.has_value()) << koerper.error();
            EXPECT_TRUE(*koerper == f.soll) << "Länge " << koerper->size() << " statt " << f.soll.size();
        }
    }
}

// A stream holds its project: a hand-over while the body is sent does not pull the file from
// under it, and the bytes stay those of the project the answer began with.
TEST_F(Bediene, StromUeberlebtDieUebergabe) {
    const Antwort a = strom("/e/stuecke.bin");
    ASSERT_TRUE(a.strom);
    Container anderer;
    anderer.eintraege = {{.name = "stuecke.bin", .daten = muster(STUECKE.size(), 9)}};
    const std::string zweiter = ordner.pfad("zweiter.rv3d");
    testcontainer::schreibe(testcontainer::baue(anderer), zweiter);
    lesedienst::vergiss_offen();
    lesedienst::waehle_datei(zweiter);
    ASSERT_EQ(frage("/index").status, 200);
    ASSERT_EQ(::unlink(pfad.c_str()), 0);
    const auto koerper = empfange(a);
    ASSERT_TRUE(koerper.has_value()) << koerper.error();
    EXPECT_TRUE(*koerper == STUECKE);
}

TEST_F(Bediene, GrosserEintragOhneRangeUndInhaltstypen) {
    const Antwort gross = frage("/e/ueber64.bin");
    EXPECT_EQ(gross.status, 400);
    EXPECT_EQ(gross.koerper, R"({"fehler":"Großer Eintrag: bitte Byte-Bereich anfragen"})");
    EXPECT_EQ(kopf(gross, "Content-Type"), "application/json");
    pruefe_grundkoepfe(gross);
    // Streamed, the whole entry is no burden: it is answered like any other.
    const Antwort ganz = strom("/e/ueber64.bin");
    EXPECT_EQ(ganz.status, 200);
    EXPECT_EQ(kopf(ganz, "Content-Length"), "67108865");
    ASSERT_TRUE(ganz.strom);
    EXPECT_EQ(ganz.strom->laenge, 67108865u);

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
        EXPECT_EQ(a.kopfzeilen.size(), 5u);
    }
    EXPECT_EQ(lesedienst::GEOEFFNET.offen, nullptr);  // nothing was opened for it
}

// HEAD and empty ranges read nothing; a failed read is that request's answer, the project
// stays open.
TEST_F(Bediene, LesefehlerNachDemOeffnen) {
    ASSERT_EQ(frage("/index").status, 200);
    // A stream whose first piece was read before the cut learns of it only while it is sent:
    // its status is out, a later piece fails.
    const Antwort gestreamt = strom("/e/ueber64.bin", "bytes=0-");
    EXPECT_EQ(gestreamt.status, 206);
    ASSERT_EQ(::truncate(pfad.c_str(), 200 * static_cast<off_t>(MiB)), 0);  // cuts into ueber64.bin

    const Antwort kopf_nur = frage("/e/ueber64.bin", "bytes=0-", "HEAD");
    EXPECT_EQ(kopf_nur.status, 206);
    EXPECT_EQ(kopf(kopf_nur, "Content-Length"), "4194304");

    const Antwort hinten = frage("/e/ueber64.bin", "bytes=-10");
    EXPECT_EQ(hinten.status, 500);
    EXPECT_EQ(hinten.koerper, R"x({"fehler":"Datei ist abgeschnitten (Download unvollständig?)"})x");
    pruefe_grundkoepfe(hinten);
    // A stream whose first piece cannot be read gets the same error answer: nothing has gone out.
    const Antwort gestreamt_hinten = strom("/e/ueber64.bin", "bytes=-10");
    EXPECT_EQ(gestreamt_hinten.status, 500);
    EXPECT_FALSE(gestreamt_hinten.strom);
    EXPECT_EQ(gestreamt_hinten.koerper, hinten.koerper);
    const auto empfangen = empfange(gestreamt);
    ASSERT_FALSE(empfangen.has_value());
    EXPECT_EQ(empfangen.error(), "Datei ist abgeschnitten (Download unvollständig?)");

    // The file is no longer the one that was opened: what still lies before the cut is not
    // served either.
    EXPECT_EQ(frage("/e/video%2Fhaltung.mp4", "bytes=0-4095").koerper, hinten.koerper);
    EXPECT_EQ(frage("/index").status, 200);
}

// A hand-over that fails to open leaves the page with the project it had: its entries are read
// from it until another one opens, while the index reports the failure.
TEST_F(Bediene, FehlgeschlageneUebergabeLaesstDasGezeigteLesbar) {
    ASSERT_EQ(frage("/index").status, 200);
    lesedienst::vergiss_offen();
    lesedienst::waehle_datei(ordner.pfad("fehlt.rv3d"));
    const Antwort index = frage("/index");
    EXPECT_EQ(index.status, 500);
    EXPECT_NE(index.koerper.find("Datei kann nicht geöffnet werden"), std::string::npos) << index.koerper;
    EXPECT_EQ(frage("/irgendwas").status, 500);
    EXPECT_EQ(frage("/e/klein.bin").koerper, KLEIN);
    EXPECT_EQ(empfange(strom("/e/stuecke.bin", "bytes=5-")).value_or(""), STUECKE.substr(5));
    EXPECT_EQ(frage("/e/nicht.da").status, 404);

    Container anderer;
    anderer.eintraege = {{.name = "klein.bin", .daten = "anders"}};
    const std::string zweiter = testcontainer::schreibe(testcontainer::baue(anderer), ordner.pfad("zweiter.rv3d"));
    lesedienst::vergiss_offen();
    lesedienst::waehle_datei(zweiter);
    EXPECT_EQ(frage("/e/klein.bin").koerper, "anders");
    lesedienst::vergiss_offen();
    lesedienst::waehle_datei(ordner.pfad("fehlt-auch.rv3d"));
    EXPECT_EQ(frage("/e/klein.bin").koerper, "anders") << "das zuletzt geöffnete, nicht das erste";
}

// Running out of memory is an answer, never an exception leaving the request's thread: a
// held body the address space has no room for gets 503 with its text, a streamed one needs
// one piece only, and when not even the error text fits, the bare status goes back.
TEST_F(Bediene, OhneSpeicherEineAntwort) {
    const Anfrage bereich{"GET", "/e/gross.bin", {{"Range", "bytes=0-33554431"}}};
    ASSERT_EQ(lesedienst::bediene(bereich, Lieferung::Strom).status, 206);  // opens the project
    Antwort gehalten, gestreamt, ohne_alles;
    {
        knapper_speicher::Grenze knapp(MiB);
        gehalten = lesedienst::bediene(bereich, Lieferung::Ganz);
        gestreamt = lesedienst::bediene(bereich, Lieferung::Strom);
    }
    EXPECT_EQ(gehalten.status, 503);
    EXPECT_EQ(gehalten.koerper, nlohmann::json({{"fehler", lesedienst::TEXT_KEIN_SPEICHER}}).dump());
    pruefe_grundkoepfe(gehalten);
    EXPECT_EQ(gestreamt.status, 206);
    ASSERT_TRUE(gestreamt.strom);
    EXPECT_EQ(gestreamt.strom->laenge, 32 * MiB);
    {
        knapper_speicher::Grenze nichts(0);
        ohne_alles = lesedienst::bediene(bereich, Lieferung::Ganz);
    }
    EXPECT_EQ(ohne_alles.status, 503);
    EXPECT_TRUE(ohne_alles.kein_speicher);
    EXPECT_FALSE(gehalten.kein_speicher);
}

// The window's schemes take a body only whole and must answer even without memory: a stream
// is read into the held body, a failed read becomes the error answer, and the prepared answer
// goes out when the request or the reading found no memory.
TEST_F(Bediene, FuerDieWebansichtGanz) {
    const Antwort vorbereitet = lesedienst::fehlerantwort(503, lesedienst::TEXT_KEIN_SPEICHER);
    const Antwort gehalten = frage("/index");
    ASSERT_EQ(gehalten.status, 200);

    Antwort index = strom("/index");
    ASSERT_TRUE(index.strom);
    const Antwort& ganz = http::als_ganze(index, vorbereitet);
    EXPECT_EQ(&ganz, &index);
    EXPECT_FALSE(index.strom);
    EXPECT_EQ(index.koerper, gehalten.koerper);

    Antwort ohne_alles, zu_gross = strom("/index");
    {
        knapper_speicher::Grenze nichts(0);
        ohne_alles = frage("/e/klein.bin");
    }
    ASSERT_TRUE(ohne_alles.kein_speicher);
    const Antwort* gesendet = nullptr;
    {
        knapper_speicher::Grenze knapp(256);  // no room for the index in one piece
        gesendet = &http::als_ganze(zu_gross, vorbereitet);
    }
    for (const Antwort* a : {&http::als_ganze(ohne_alles, vorbereitet), gesendet}) {
        EXPECT_EQ(a, &vorbereitet);
        EXPECT_EQ(a->status, 503);
        EXPECT_EQ(a->koerper, nlohmann::json({{"fehler", lesedienst::TEXT_KEIN_SPEICHER}}).dump());
        pruefe_grundkoepfe(*a);
    }

    // Cut off behind the first piece, which the stream has read already.
    Antwort abgebrochen = strom("/e/ueber64.bin", "bytes=0-");
    ASSERT_TRUE(abgebrochen.strom);
    ASSERT_EQ(::truncate(pfad.c_str(), 200 * static_cast<off_t>(MiB)), 0);
    const Antwort& fehler = http::als_ganze(abgebrochen, vorbereitet);
    EXPECT_EQ(&fehler, &abgebrochen);
    EXPECT_EQ(fehler.status, 500);
    EXPECT_TRUE(fehler.koerper.starts_with(R"({"fehler":")")) << fehler.koerper;
    EXPECT_EQ(kopf(fehler, "Content-Type"), "application/json");
    for (const char* weg : {"Content-Length", "Content-Range", "Accept-Ranges"}) EXPECT_EQ(kopf(fehler, weg), "<fehlt>");
    pruefe_grundkoepfe(fehler);
}

// The index is written while it is sent: its bytes are those of the JSON writer, names that
// need escaping or are not UTF-8 included, held or streamed alike; streamed, a reader needs
// memory for a piece, not for the whole text.
TEST(BedieneIndex, GestreamtWieGehaltenInStuecken) {
    testcontainer::Tempordner ordner;
    Container c;
    for (const std::string name : {"a\"b\\c.txt", "steuer\x01\x1f.bin", "kaputt\xff\xfe.bin", "ä.txt", "Z", "z", "~",
                                   "\x7f", "ü/ö ß.jpg"})
        c.eintraege.push_back({.name = name, .daten = name});
    // Enough entries for several pieces, written in the reverse of their order in the index.
    for (int i = 3000; i-- > 0;) {
        char name[64];
        std::snprintf(name, sizeof name, "fotos/haltung-%04d/bild-%06d.jpg", i / 100, i);
        c.eintraege.push_back({.name = name, .daten = std::string(static_cast<std::size_t>(i % 7), 'j')});
    }
    const auto bild = testcontainer::baue(c);
    const std::string pfad = testcontainer::schreibe(bild, ordner.pfad("viele.rv3d"));
    lesedienst::waehle_datei(pfad);
    ASSERT_EQ(frage("/e/Z").status, 200);  // opens the project
    {
        // No room for the entries' order, made at the first index answer: the next one tries again.
        knapper_speicher::Grenze knapp(1024);
        EXPECT_EQ(frage("/index").status, 503);
    }
    const Antwort gehalten = frage("/index");
    ASSERT_EQ(gehalten.status, 200) << gehalten.koerper;

    nlohmann::json eintraege = nlohmann::json::object();
    for (std::size_t i = 0; i < c.eintraege.size(); ++i)
        eintraege[c.eintraege[i].name] = {{"groesse", c.eintraege[i].groesse()}, {"offset", bild.datenbeginn[i]}};
    const nlohmann::json soll_json = {{"eintraege", eintraege},
                                      {"groesse", bild.groesse},
                                      {"kennung", pfad},
                                      {"name", "viele.rv3d"},
                                      {"oeffnung", lesedienst::wahl()->oeffnung}};
    const std::string soll = soll_json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    ASSERT_GT(soll.size(), 3 * lesedienst::STROM_STUECK);
    EXPECT_EQ(gehalten.koerper, soll);

    Antwort gestreamt;
    {
        knapper_speicher::Grenze knapp(lesedienst::STROM_STUECK);
        gestreamt = strom("/index");
    }
    EXPECT_EQ(gestreamt.status, 200);
    EXPECT_EQ(kopf(gestreamt, "Content-Type"), "application/json");
    pruefe_grundkoepfe(gestreamt);
    ASSERT_TRUE(gestreamt.strom);
    EXPECT_EQ(gestreamt.strom->stueck, lesedienst::STROM_STUECK);
    EXPECT_EQ(gestreamt.strom->laenge, soll.size());
    EXPECT_TRUE(gestreamt.koerper.empty());
    std::string empfangen;
    std::vector<std::byte> stueck(lesedienst::STROM_STUECK);
    for (std::uint64_t ab = 0; ab < gestreamt.strom->laenge;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(stueck.size(), gestreamt.strom->laenge - ab));
        std::expected<void, std::string> gelesen;
        {
            knapper_speicher::Grenze knapp(lesedienst::STROM_STUECK);
            gelesen = gestreamt.strom->lies(ab, {stueck.data(), n});
        }
        ASSERT_TRUE(gelesen) << gelesen.error();
        empfangen.append(reinterpret_cast<const char*>(stueck.data()), n);
        ab += n;
    }
    EXPECT_TRUE(empfangen == soll);
}

TEST(BedieneOhneProjekt, OhneAuswahlLeer) {
    for (const std::string m : {"GET", "HEAD", "OPTIONS"}) {
        const Antwort a = frage("/index", std::nullopt, m);
        EXPECT_EQ(a.status, 204) << m;
        EXPECT_TRUE(a.koerper.empty());
        EXPECT_EQ(a.kopfzeilen.size(), 5u);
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
    // A streamed index counts its length at once; an offset found while it is sent stays out
    // of it, or the body would not match that length.
    const Antwort vorher = strom("/index");
    EXPECT_EQ(frage("/e/a.txt").koerper, "AAAA");
    EXPECT_EQ(offset_im_index("a.txt"), bild.datenbeginn[0]);
    ASSERT_TRUE(vorher.strom);
    const auto text = empfange(vorher);
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(text->size(), vorher.strom->laenge);
    EXPECT_EQ(nlohmann::json::parse(*text)["eintraege"]["a.txt"]["offset"].get<std::uint64_t>(), kopf_a);

    const Antwort kaputt = frage("/e/b.txt");
    EXPECT_EQ(kaputt.status, 500);
    EXPECT_EQ(kaputt.koerper, R"({"fehler":"Eintrag beschädigt: b.txt"})");
    EXPECT_EQ(frage("/e/b.txt", std::nullopt, "HEAD").status, 200);  // HEAD reads nothing
    EXPECT_EQ(offset_im_index("b.txt"), kopf_b);

    testcontainer::flicke(pfad, kopf_b, "PK\x03\x04");
    EXPECT_EQ(frage("/e/b.txt").koerper, "BBBB");
    EXPECT_EQ(offset_im_index("b.txt"), bild.datenbeginn[1]);
}

}  // namespace
