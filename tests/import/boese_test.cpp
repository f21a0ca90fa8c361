// Broken and hostile input: every refusal names the file, the line and what was expected,
// and hostile XML (entity expansion, external entities, deep nesting, huge texts) is refused
// before it can cost time or memory.
#include <fstream>
#include <sstream>

#include "hilfe.hpp"

using namespace rvtest;

namespace {

// Binary mode keeps the bytes as they lie in the file, so sizes and newline counts taken from the
// string match what the reader is given.
std::string lies(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Folds both outcomes into one string: "(gelesen)" for success, the error text otherwise. An input
// accepted by mistake fails the prefix check of the table test and shows up as "(gelesen)" in its
// message. The Bestand is dropped, so a test that looks at it calls liesEinSpeicher itself.
std::string fehlerVon(std::string_view daten) {
    rvimport::Bestand b;
    auto r = rvimport::liesEinSpeicher(daten, "export.xml", b);
    return r ? std::string("(gelesen)") : r.error();
}

std::string verschachtelt(int tiefe) {
    std::string s = "<?xml version=\"1.0\"?>\n<DATA><FD><FD001>04-2010</FD001><FD002>B</FD002></FD><HG>";
    for (int i = 0; i < tiefe; ++i) s += "<a>";
    for (int i = 0; i < tiefe; ++i) s += "</a>";
    return s + "</HG></DATA>\n";
}

const std::string KOPF = "<?xml version=\"1.0\"?>\n<DATA><FD><FD001>04-2010</FD001><FD002>B</FD002></FD>\n";

std::string milliardeLacher() {
    std::string s = "<?xml version=\"1.0\"?>\n<!DOCTYPE DATA [\n <!ENTITY l0 \"ha\">\n";
    for (int i = 1; i <= 10; ++i) {
        s += " <!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) s += "&l" + std::to_string(i - 1) + ";";
        s += "\">\n";
    }
    return s + "]>\n<DATA><FD><FD001>04-2010</FD001><FD002>B</FD002></FD><HG><HG001>&l10;</HG001></HG></DATA>\n";
}

}  // namespace

struct Boese {
    // Becomes part of the gtest name, so it must be unique and hold only letters, digits and
    // underscores.
    std::string name;
    std::string daten;
    // Fragments that must all occur in the error text; their order is not checked.
    std::vector<std::string> erwartet;
};

class BoeseEingabe : public testing::TestWithParam<Boese> {};

TEST_P(BoeseEingabe, WirdMitOrtUndErwartungAbgelehnt) {
    const Boese& b = GetParam();
    std::string fehler = fehlerVon(b.daten);
    EXPECT_TRUE(fehler.starts_with("export.xml: ")) << fehler;
    for (const std::string& teil : b.erwartet) EXPECT_NE(fehler.find(teil), std::string::npos) << fehler << "\nerwartet: " << teil;
}

// Binaer passes its length, 11, because the string would otherwise end at the first zero byte,
// after 8. ExterneEntitaet cuts the first 22 characters off KOPF, the XML declaration and its
// newline, since a declaration may stand only at the very start. RiesenText holds 2 MiB, twice the
// bound.
INSTANTIATE_TEST_SUITE_P(
    Faelle, BoeseEingabe,
    testing::Values(
        Boese{"KeinXml", "Dies ist keine XML-Datei.\n", {"Zeile 1: keine gültige XML-Datei ("}},
        Boese{"Leer", "", {"die Datei ist leer"}},
        Boese{"FalscheKodierung", KOPF + "<HG><HG001>\xe4</HG001></HG></DATA>\n",
              {"Zeile 3: keine gültige XML-Datei (Input is not proper UTF-8, indicate encoding ! Bytes: 0xE4"}},
        Boese{"Binaer", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), {"keine gültige XML-Datei"}},
        Boese{"UnbekannteWurzel", "<?xml version=\"1.0\"?>\n<Projekt/>\n",
              {"Zeile 2: unbekanntes Wurzelelement <Projekt> – erwartet <DATA> (DWA-M 150) oder <Identifikation> (ISYBAU XML)"}},
        Boese{"IsybauAlteVersion",
              "<?xml version=\"1.0\"?>\n<Identifikation xmlns=\"http://www.ofd-hannover.la/Identifikation\">\n"
              "<Version>2001-01</Version></Identifikation>\n",
              {"Zeile 3: ISYBAU-XML-Version „2001-01“ wird nicht unterstützt – erwartet 2006, 2013 oder 2017"}},
        Boese{"IsybauFremderNamensraum", "<?xml version=\"1.0\"?>\n<Identifikation><Version>2013-02</Version></Identifikation>\n",
              {"Zeile 2: Namensraum „“ – erwartet ISYBAU XML"}},
        Boese{"DwaAlterStand", "<?xml version=\"1.0\"?>\n<DATA>\n<FD><FD001>03-2005</FD001><FD002>B</FD002></FD></DATA>\n",
              {"Zeile 3: DWA-M-150-Formatstand „03-2005“ wird nicht unterstützt – erwartet 04-2010 oder neuer"}},
        Boese{"DwaTypA", "<?xml version=\"1.0\"?>\n<DATA><FD><FD001>04-2010</FD001><FD002>A</FD002></FD></DATA>\n",
              {"Zeile 2: DWA-M-150-Typ „A“ wird nicht unterstützt – erwartet FD002 „B“"}},
        Boese{"DwaOhneKopf", "<?xml version=\"1.0\"?>\n<DATA><HG/></DATA>\n", {"Zeile 2: DWA-M-150-Datei ohne Formatangabe"}},
        Boese{"MilliardeLacher", milliardeLacher(), {"Zeile 2: die Datei enthält eine DTD"}},
        Boese{"ExterneEntitaet",
              "<?xml version=\"1.0\"?>\n<!DOCTYPE DATA [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n" + KOPF.substr(22) +
                  "<HG><HG001>&x;</HG001></HG></DATA>\n",
              {"enthält eine DTD"}},
        Boese{"UnbekannteEntitaet", KOPF + "<HG><HG001>&passwort;</HG001></HG></DATA>\n",
              {"Zeile 3: keine gültige XML-Datei (Entity 'passwort' not defined)"}},
        Boese{"ZuTief", verschachtelt(100), {"Zeile 2: Elemente tiefer als 64 Ebenen verschachtelt"}},
        Boese{"RiesenText", KOPF + "<HG><HG010>" + std::string(2u << 20, 'x') + "</HG010></HG></DATA>\n",
              {"Zeile 3: Text in „HG010“ länger als 1024 KiB"}}),
    [](const testing::TestParamInfo<Boese>& i) { return i.param.name; });

// A file cut anywhere is refused at the line where it ends; nothing of it is taken.
TEST(Abgeschnitten, AnJederStelleAbgelehnt) {
    std::string ganz = lies(fixtur("dwa_2010.xml"));
    // The last cut lacks only ten bytes, so almost the whole document has been read when the end
    // is missed. The fixture must be longer than that, as the sizes are unsigned.
    for (std::size_t schnitt : {ganz.size() / 3, ganz.size() / 2, ganz.size() - 10}) {
        std::string teil = ganz.substr(0, schnitt);
        long zeilen = static_cast<long>(std::count(teil.begin(), teil.end(), '\n')) + 1;
        rvimport::Bestand b;
        auto r = rvimport::liesEinSpeicher(teil, "export.xml", b);
        ASSERT_FALSE(r) << schnitt;
        EXPECT_NE(r.error().find("keine gültige XML-Datei"), std::string::npos) << r.error();
        EXPECT_NE(r.error().find("Zeile " + std::to_string(zeilen)), std::string::npos) << r.error() << " (" << zeilen << ")";
    }
}

// Millions of tiny records are refused before they cost memory; of the records left out only
// the first reasons are kept.
TEST(Grenzen, MillionenWinzigerDatensaetze) {
    std::string viele = KOPF;
    // Each record takes 5 bytes, and the 16 spare ones hold the closing tag, so the string does
    // not grow again in the loop.
    viele.reserve(viele.size() + 2'000'001 * 5 + 16);
    for (int i = 0; i < 2'000'001; ++i) viele += "<KG/>";
    viele += "</DATA>\n";
    rvimport::Bestand b;
    auto r = rvimport::liesEinSpeicher(viele, "export.xml", b);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("mehr als 2000000 Datensätze oder 20000000 Feststellungen – so groß ist keine Austauschdatei"),
              std::string::npos) << r.error();
    // Reasons stop at 1000 while the counter goes on to the record that breaks the limit, one past
    // 2,000,000. Both are read from the Bestand after the refusal.
    EXPECT_EQ(b.hinweise.size(), 1000u);
    EXPECT_EQ(b.uebersprungen, 2'000'001u);
}

// Well-formed nesting within the bound, and a long text within its bound, still read.
TEST(Grenzen, KnappDarunterWirdGelesen) {
    EXPECT_EQ(fehlerVon(verschachtelt(60)), "(gelesen)");
    // 1000 KiB are 1,024,000 characters, below the bound of 1024 KiB, which is 1,048,576.
    EXPECT_EQ(fehlerVon(KOPF + "<HG><HG010>" + std::string(1000u << 10, 'x') + "</HG010></HG></DATA>\n"), "(gelesen)");
}
