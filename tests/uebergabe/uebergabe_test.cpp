// The hand-over rules: which URL of a list wins, file URLs, the title text.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "uebergabe/argumente.hpp"
#include "uebergabe/datei_url.hpp"
#include "uebergabe/titel.hpp"
#include "uebergabe/uebergabe.hpp"

using uebergabe::Uebergabe;

namespace {

// One row of the rule table. When `art` is empty the list must yield no choice at all, and `text`
// and `name` are then not compared.
struct Fall {
    const char* was;
    std::vector<std::string> urls;
    std::optional<Uebergabe::Art> art;
    std::string text;
    std::string name;
};

}  // namespace

TEST(UebergabeListe, WaehltNachDenRegeln) {
    // Rows worth reading as pairs: in `M%C3%BCller%2Fb.rv3d` the `%2F` is decoded before the name
    // is taken, so the name is `b.rv3d`. With `a%FF.rv3d` the path keeps the raw byte FF, because
    // it has to open the file, while the name gets U+FFFD because it is shown as text.
    const std::vector<Fall> faelle = {
        {"leere Liste", {}, std::nullopt, "", ""},
        {"eine Datei", {"file:///home/a/Haus%2012.rv3d"}, Uebergabe::Art::Datei, "/home/a/Haus 12.rv3d", "Haus 12.rv3d"},
        {"zwei Dateien: die erste", {"file:///p/eins.rv3d", "file:///p/zwei.rv3d"}, Uebergabe::Art::Datei, "/p/eins.rv3d", "eins.rv3d"},
        {"Link hinter einer Datei gewinnt", {"file:///p/eins.rv3d", "rovena://oeffnen?url=https%3A%2F%2Fx&name=N"},
         Uebergabe::Art::Link, "rovena://oeffnen?url=https%3A%2F%2Fx&name=N", ""},
        {"erster von zwei Links", {"rovena://oeffnen?url=a", "rovena://oeffnen?url=b"}, Uebergabe::Art::Link, "rovena://oeffnen?url=a", ""},
        {"Schema ohne Rücksicht auf Groß/klein", {"ROVENA://oeffnen?url=a"}, Uebergabe::Art::Link, "rovena://oeffnen?url=a", ""},
        {"Host localhost zählt", {"file://localhost/p/x.rv3d"}, Uebergabe::Art::Datei, "/p/x.rv3d", "x.rv3d"},
        {"LOCALHOST auch", {"file://LocalHost/p/x.rv3d"}, Uebergabe::Art::Datei, "/p/x.rv3d", "x.rv3d"},
        {"ohne Autorität", {"file:/p/x.rv3d"}, Uebergabe::Art::Datei, "/p/x.rv3d", "x.rv3d"},
        {"fremder Host wird übergangen", {"file://server/p/a.rv3d", "file:///p/b.rv3d"}, Uebergabe::Art::Datei, "/p/b.rv3d", "b.rv3d"},
        {"nur fremder Host", {"file://server/p/a.rv3d"}, std::nullopt, "", ""},
        {"andere Schemata zählen nicht", {"https://x/a.rv3d", "rovenax://a", "mailto:a@b"}, std::nullopt, "", ""},
        {"Datei-URL ohne Pfad", {"file://localhost"}, std::nullopt, "", ""},
        {"Anfrage und Anker gehören nicht zum Pfad", {"file:///p/a.rv3d?x=1#y"}, Uebergabe::Art::Datei, "/p/a.rv3d", "a.rv3d"},
        {"Umlaute und %2F", {"file:///p/M%C3%BCller%2Fb.rv3d"}, Uebergabe::Art::Datei, "/p/Müller/b.rv3d", "b.rv3d"},
        {"ungültiges UTF-8 im Namen", {"file:///p/a%FF.rv3d"}, Uebergabe::Art::Datei, "/p/a\xFF.rv3d", "a\uFFFD.rv3d"},
        {"NUL-Byte würde den Pfad kürzen", {"file:///p/a.rv3d%00.txt"}, std::nullopt, "", ""},
        {"kaputte Prozentfolge bleibt stehen", {"file:///p/100%.rv3d"}, Uebergabe::Art::Datei, "/p/100%.rv3d", "100%.rv3d"},
        {"Pfad ohne Dateinamen", {"file:///"}, Uebergabe::Art::Datei, "/", ""},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.was);
        const auto wahl = uebergabe::waehle_uebergabe(fall.urls);
        // A mismatch here ends the whole test, not just the row, because the lines below
        // dereference both optionals.
        ASSERT_EQ(wahl.has_value(), fall.art.has_value());
        if (!wahl) continue;
        EXPECT_EQ(wahl->art, *fall.art);
        EXPECT_EQ(wahl->text, fall.text);
        EXPECT_EQ(wahl->name, fall.name);
    }
}

// The separator is an en dash, spelled as its UTF-8 bytes E2 80 93. An empty name still keeps the
// space before the dash.
TEST(UebergabeTitel, NameVorDemProdukt) {
    EXPECT_EQ(uebergabe::fenstertitel("Haus 12.rv3d"), "Haus 12.rv3d \xE2\x80\x93 Rovena Viewer");
    EXPECT_EQ(uebergabe::fenstertitel(""), " \xE2\x80\x93 Rovena Viewer");
}

// A trailing slash or `.` is skipped and the component before it counts, so `/a/b/` and `/a/b/.`
// both give `b`, while `/a/..` gives nothing. A lone lead byte C3 becomes one U+FFFD and the `(`
// after it survives.
TEST(UebergabeName, LetzteKomponente) {
    const std::vector<std::pair<std::string, std::string>> faelle = {
        {"/a/b/Projekt.rv3d", "Projekt.rv3d"}, {"Projekt.rv3d", "Projekt.rv3d"}, {"/a/b/", "b"},
        {"/a/b/.", "b"}, {"/a/..", ""}, {"/", ""}, {"", ""}, {"/a/\xC3(x", "\uFFFD(x"},
    };
    for (const auto& [pfad, name] : faelle) EXPECT_EQ(uebergabe::anzeigename(pfad), name) << pfad;
}

// Arguments starting with a dash are dropped, a lone `-` included. Relative paths are joined to
// the given directory, and arguments that are URLs already pass through byte for byte, even with
// an upper-case scheme.
TEST(UebergabeArgumente, ZweiterStartWirdZurUrlListe) {
    const auto urls = uebergabe::als_urls(
        {"--irgendwas", "relativ/Haus 1.rv3d", "/abs/ä.rv3d", "rovena://oeffnen?url=x", "FILE:///f.rv3d", "-"},
        "/home/nutzer");
    const std::vector<std::string> erwartet = {
        "file:///home/nutzer/relativ/Haus%201.rv3d", "file:///abs/%C3%A4.rv3d", "rovena://oeffnen?url=x",
        "FILE:///f.rv3d"};
    EXPECT_EQ(urls, erwartet);
    // A path turned into a URL comes back unchanged, whatever bytes it holds.
    const std::string pfad = "/tmp/a b%20c#?\xFF/d.rv3d";
    // The path holds a literal `%20`, so the percent sign itself must be escaped on the way out.
    // Otherwise the way back would turn it into a space.
    EXPECT_EQ(uebergabe::pfad_aus_datei_url(uebergabe::datei_url(pfad)), pfad);
    // The first file of a second launch is chosen as a double click would choose it.
    const auto wahl = uebergabe::waehle_uebergabe(uebergabe::als_urls({"b.rv3d"}, "/x/"));
    ASSERT_TRUE(wahl);
    EXPECT_EQ(wahl->text, "/x/b.rv3d");
}

// The opposite direction keeps count and order of the arguments. A file URL naming another host
// has no local path, so it stays a URL.
TEST(UebergabeArgumente, ErsterStartLiestDateiUrlsAlsPfade) {
    const auto argumente = uebergabe::argumente_fuer_wahl(
        {"-v", "file:///p/Haus%2012.rv3d", "rovena://oeffnen?url=x", "relativ.rv3d", "file://server/x.rv3d"});
    const std::vector<std::string> erwartet = {"-v", "/p/Haus 12.rv3d", "rovena://oeffnen?url=x", "relativ.rv3d",
                                               "file://server/x.rv3d"};
    EXPECT_EQ(argumente, erwartet);
}
