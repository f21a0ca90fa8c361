// The asset packer: inlining the core, inline-script discovery, and its refusals.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "seite.hpp"

namespace fs = std::filesystem;
using namespace assets_packen;

// A newline is put before the closing tag only when the script does not already end in one: the
// first case gains it, the second ends in "\n" and is not given another.
TEST(Kern, UmschliesstDasSkriptMitZeilenumbruch) {
    EXPECT_EQ(kern_skript("kern.js", "const a = 1;").value(), "<script>\nconst a = 1;\n</script>");
    EXPECT_EQ(kern_skript("kern.js", "const b = 2;\n").value(), "<script>\nconst b = 2;\n</script>");
}

TEST(Kern, SchliessendesSkriptTagImKernWirdAbgewiesen) {
    // An HTML parser ends a script at its closing tag in upper or lower case, even inside a
    // JavaScript string, so such a core would be cut off in the page. The third text has neither a
    // space nor a bracket after the tag name and is refused as well: the name alone decides.
    for (const char* inhalt : {"s = '</script>';", "s = '</SCRIPT ';", "x = '</ScRiPt'"}) {
        const auto element = kern_skript("gen/kern.js", inhalt);
        ASSERT_FALSE(element.has_value()) << inhalt;
        // The error carries the name passed as first argument, so a failing build points at the
        // file to change.
        EXPECT_NE(element.error().find("gen/kern.js"), std::string::npos);
    }
    // With a backslash before the slash, JavaScript still reads the same string while HTML no
    // longer sees a closing tag. This is the spelling a core may use.
    EXPECT_TRUE(kern_skript("kern.js", "s = '<\\/script>';").has_value());
}

TEST(Version, ErsetztJedenPlatzhalter) {
    EXPECT_EQ(setze_version_ein("<title>V @VIEWER_VERSION@</title><b>@VIEWER_VERSION@</b>", "0.18"),
              "<title>V 0.18</title><b>0.18</b>");
    EXPECT_EQ(setze_version_ein("ohne", "0.18"), "ohne");
    // Without the closing @ the text is no placeholder and stays as it is, without an error.
    EXPECT_EQ(setze_version_ein("@VIEWER_VERSION", "0.18"), "@VIEWER_VERSION");
}

TEST(Kern, ErsetztGenauDieMarkenzeile) {
    // The marker line may be indented, have trailing spaces and end in CRLF. All of it gives way,
    // indentation and carriage return included, and the element is put in with a plain "\n" after
    // it; the lines around it keep their bytes.
    const auto html = setze_kern_ein("<body>\n  <!-- KERN -->  \r\n<p>x</p>\n", "<script>K</script>");
    ASSERT_TRUE(html.has_value());
    EXPECT_EQ(*html, "<body>\n<script>K</script>\n<p>x</p>\n");

    const auto ohne = setze_kern_ein("<body><!-- KERN --> <p></p>\n", "S");
    ASSERT_FALSE(ohne.has_value());  // the marker must be a line of its own
    EXPECT_NE(ohne.error().find("keine Zeile <!-- KERN -->"), std::string::npos);

    // Two markers would inline the core twice, so this is refused rather than settled by taking
    // the first; the message gives the count.
    const auto doppelt = setze_kern_ein("<!-- KERN -->\n<!-- KERN -->\n", "S");
    ASSERT_FALSE(doppelt.has_value());
    EXPECT_NE(doppelt.error().find("2-mal"), std::string::npos);
}

TEST(InlineSkripte, FindetGenauDieSkripteOhneSrc) {
    // Each line holds one trap: script text inside a style and inside a comment, a ">" within a
    // quoted attribute, a space before the end of the closing tag, a newline between tag name and
    // attribute, an unquoted upper-case SRC, and a tag whose name merely begins like script. Two
    // inline scripts remain.
    const std::string html =
        "<!DOCTYPE html><head><style>p::after{content:'<script>x</script>'}</style>\n"
        "<!-- <script>auskommentiert()</script> -->\n"
        "<SCRIPT type=\"module\" data-x='a>b'>eins()</SCRIPT >\n"
        "<script src=\"/massn.js\"></script>\n"
        "<script\nSRC=/innen.js defer></script>\n"
        "<scripts>keins</scripts>\n"
        "<script>\nzwei();\n</script></head>";
    const auto skripte = inline_skripte(html);
    ASSERT_TRUE(skripte.has_value()) << skripte.error();
    // The contents come back byte for byte, so the second one keeps the newlines at both ends.
    EXPECT_EQ(*skripte, (std::vector<std::string>{"eins()", "\nzwei();\n"}));
}

TEST(ModulSkripte, NamenInDerReihenfolgeDerSeite) {
    // Inline and commented-out scripts are passed over. The src value may stand in double quotes,
    // in single quotes or in none, and the name is returned without its leading slash.
    const auto namen = modul_skripte(
        "<script>kern()</script><!-- <script src=\"/alt.js\"></script> -->\n"
        "<script src=\"/massn.js\"></script><SCRIPT SRC='/innen.js' defer></SCRIPT>"
        "<script src=/update.js></script>");
    ASSERT_TRUE(namen.has_value()) << namen.error();
    EXPECT_EQ(*namen, (std::vector<std::string>{"massn.js", "innen.js", "update.js"}));
    // A module must be a .js file directly under the root. Refused in turn: no leading slash, a
    // subdirectory, a parent directory, another file type, a src without a value, and another
    // host.
    for (const char* html : {"<script src=\"massn.js\"></script>", "<script src=\"/unter/a.js\"></script>",
                             "<script src=\"/../a.js\"></script>", "<script src=\"/a.css\"></script>",
                             "<script src></script>", "<script src=\"https://x/a.js\"></script>"})
        EXPECT_FALSE(modul_skripte(html).has_value()) << html;
}

TEST(InlineSkripte, UnvollstaendigesSkriptIstEinFehler) {
    // A script without its end, an attribute whose quote stays open and a style without its end
    // must each give an error. Returning the scripts found so far would hide that the page was not
    // read to its end.
    for (const char* html : {"<script>offen()", "<script type='x>", "<style>p{}"}) {
        const auto skripte = inline_skripte(html);
        EXPECT_FALSE(skripte.has_value()) << html;
    }
}

// The packer as a program: each broken input ends the build with a message naming it.
namespace {

struct Ergebnis {
    int status;
    std::string meldung;
};

// Runs the packer through the shell and collects its stderr in a file beside the page directory.
// The page directory is passed twice, as first and third argument. The directory above it must
// exist already, which the fixture's SetUp sees to.
Ergebnis packe(const fs::path& seite, const fs::path& kern, const fs::path& pdfjs,
              const fs::path& ausgabe) {
    const fs::path meldungen = seite.parent_path() / "meldungen.txt";
    const std::string befehl = std::string("'") + RV_PACKER + "' '" + seite.string() + "' '" +
                               kern.string() + "' '" + seite.string() + "' '" + pdfjs.string() + "' '" + ausgabe.string() +
                               "' 0.18 2>'" +
                               meldungen.string() + "'";
    const int roh = std::system(befehl.c_str());
    std::ifstream ein(meldungen);
    std::stringstream text;
    text << ein.rdbuf();
    // std::system returns a wait status, not the exit code, so it has to be unpacked. If the shell
    // did not exit normally the result is -1, which matches neither the expected 0 nor the
    // expected 1.
    return {WIFEXITED(roh) ? WEXITSTATUS(roh) : -1, text.str()};
}

void schreibe(const fs::path& pfad, const std::string& inhalt) {
    fs::create_directories(pfad.parent_path());
    // An existing file is replaced, which the failure cases use to overwrite good input. The
    // temporary stream closes at the end of the statement, so the bytes are written before the
    // packer starts.
    std::ofstream(pfad, std::ios::binary) << inhalt;
}

// A small page and a stand-in pdf.js package with every file the packer takes.
struct Eingaben : ::testing::Test {
    fs::path wurzel, seite, kern, pdfjs, ausgabe;
    void SetUp() override {
        // Process id and test name keep tests that run at the same time out of each other's
        // directories.
        wurzel = fs::temp_directory_path() /
                 ("rv-packen-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(wurzel);
        seite = wurzel / "page";
        kern = wurzel / "gen/kern.js";
        pdfjs = wurzel / "pdfjs-dist";
        // Shares its directory with the core, so writing the core below also creates the place for
        // the output.
        ausgabe = wurzel / "gen/tabelle.cpp";
        // The marker stands on a line of its own, and the three script names must match the module
        // files written below.
        schreibe(seite / "index.html",
                 "<html>\n<!-- KERN -->\n<script src=\"/massn.js\"></script>\n"
                 "<script src=\"/innen.js\"></script>\n<script src=\"/update.js\"></script>\n</html>\n");
        schreibe(kern, "(() => { const a = 1; })();\n");
        for (const char* m : {"massn", "innen", "update"})
            schreibe(seite / (std::string(m) + ".js"), "'use strict';\n");
        schreibe(seite / "pdfjs/HERKUNFT.txt", "Herkunft\n");
        schreibe(seite / "favicon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n");
        // The packer insists on exactly this version; any other ends in the "erwartet 4.10.38"
        // message tested below.
        schreibe(pdfjs / "package.json", R"({"name":"pdfjs-dist","version":"4.10.38"})");
        schreibe(pdfjs / "LICENSE", "Apache\n");
        schreibe(pdfjs / "legacy/build/pdf.min.mjs", "export{};\n");
        schreibe(pdfjs / "legacy/build/pdf.worker.min.mjs", "export{};\n");
        for (const char* s :
             {"FoxitDingbats.pfb", "FoxitFixed.pfb", "FoxitFixedBold.pfb", "FoxitFixedBoldItalic.pfb",
              "FoxitFixedItalic.pfb", "FoxitSerif.pfb", "FoxitSerifBold.pfb",
              "FoxitSerifBoldItalic.pfb", "FoxitSerifItalic.pfb", "FoxitSymbol.pfb",
              "LICENSE_FOXIT", "LICENSE_LIBERATION", "LiberationSans-Bold.ttf",
              "LiberationSans-BoldItalic.ttf", "LiberationSans-Italic.ttf",
              "LiberationSans-Regular.ttf"})
            schreibe(pdfjs / "standard_fonts" / s, std::string(100, 'f'));
    }
    void TearDown() override { fs::remove_all(wurzel); }
};

}  // namespace

TEST_F(Eingaben, VollstaendigeEingabenErgebenDieTabelle) {
    const auto ergebnis = packe(seite, kern, pdfjs, ausgabe);
    ASSERT_EQ(ergebnis.status, 0) << ergebnis.meldung;
    std::ifstream ein(ausgabe);
    std::stringstream text;
    text << ein.rdbuf();
    // The worker is read from a .mjs file but listed under a .js path.
    for (const char* pfad : {"\"/index.html\"", "\"/pdfjs/pdf.worker.min.js\"",
                             "\"/pdfjs/standard_fonts/FoxitSymbol.pfb\"", "\"/update.js\""})
        EXPECT_NE(text.str().find(pfad), std::string::npos) << pfad;
}

TEST_F(Eingaben, BeschaedigteAblageWirdNichtUebernommen) {
    const auto lies = [](const fs::path& p) {
        std::ifstream ein(p, std::ios::binary);
        std::stringstream text;
        text << ein.rdbuf();
        return text.str();
    };
    // The first run fills the brotli-ablage directory beside the output; its table is the
    // reference for the second run.
    ASSERT_EQ(packe(seite, kern, pdfjs, ausgabe).status, 0);
    const std::string vorher = lies(ausgabe);
    const fs::path ablage = ausgabe.parent_path() / "brotli-ablage";
    int verdorben = 0;
    for (const auto& datei : fs::directory_iterator(ablage)) {
        std::string inhalt = lies(datei.path());
        // XOR with a value other than zero is sure to change the byte, while the file keeps its
        // length. Checking the size alone would therefore not notice the damage.
        inhalt[inhalt.size() / 2] ^= 0x55;
        std::ofstream(datei.path(), std::ios::binary | std::ios::trunc) << inhalt;
        ++verdorben;
    }
    // With an empty directory nothing would have been damaged and the comparison below would prove
    // nothing.
    ASSERT_GT(verdorben, 0);
    ASSERT_EQ(packe(seite, kern, pdfjs, ausgabe).status, 0);
    // Compared inside EXPECT_TRUE, so a difference is reported without printing both tables in
    // full.
    EXPECT_TRUE(lies(ausgabe) == vorher);
}

TEST_F(Eingaben, FehlendeOderFalscheEingabeBrichtMitKlarerMeldungAb) {
    struct Fall {
        std::string name;
        // Damages one thing in an otherwise complete input, so the message can be traced to that
        // one cause.
        std::function<void(Eingaben&)> verderbe;
        std::string meldung;
    };
    const std::vector<Fall> faelle = {
        {"ohne pdf.js", [](Eingaben& e) { fs::remove_all(e.pdfjs); }, "Eingabe fehlt: "},
        {"falsche Version",
         [](Eingaben& e) { schreibe(e.pdfjs / "package.json", R"({"version":"5.0.1"})"); },
         "pdfjs-dist hat Version 5.0.1, erwartet 4.10.38"},
        {"ohne Worker", [](Eingaben& e) { fs::remove(e.pdfjs / "legacy/build/pdf.worker.min.mjs"); },
         "pdf.worker.min.mjs"},
        {"ohne Schrift", [](Eingaben& e) { fs::remove(e.pdfjs / "standard_fonts/FoxitSymbol.pfb"); },
         "FoxitSymbol.pfb"},
        {"ohne Modul", [](Eingaben& e) { fs::remove(e.seite / "innen.js"); }, "innen.js"},
        {"Modul außerhalb",
         [](Eingaben& e) { schreibe(e.seite / "index.html", "<!-- KERN -->\n<script src=\"/../geheim.js\"></script>\n"); },
         "Modulskript \"/../geheim.js\""},
        {"ohne Herkunft", [](Eingaben& e) { fs::remove(e.seite / "pdfjs/HERKUNFT.txt"); },
         "HERKUNFT.txt"},
        {"Kern fehlt", [](Eingaben& e) { fs::remove(e.kern); }, "gen/kern.js"},
        {"ohne Marke", [](Eingaben& e) { schreibe(e.seite / "index.html", "<html></html>\n"); },
         "keine Zeile <!-- KERN -->"},
        {"Skriptende im Kern", [](Eingaben& e) { schreibe(e.kern, "'</script>'\n"); },
         "gen/kern.js enthält"},
    };
    for (const auto& fall : faelle) {
        // The inputs are rebuilt for each case, so no damage carries over to the next. This also
        // removes the output directory, so a table found after the run could only come from that
        // run.
        TearDown();
        SetUp();
        fall.verderbe(*this);
        const auto ergebnis = packe(seite, kern, pdfjs, ausgabe);
        EXPECT_EQ(ergebnis.status, 1) << fall.name;
        EXPECT_NE(ergebnis.meldung.find(fall.meldung), std::string::npos)
            << fall.name << ": " << ergebnis.meldung;
        EXPECT_FALSE(fs::exists(ausgabe)) << fall.name << ": keine halbe Tabelle";
    }
}
