// The readers and the mapping to project.json on the team's fixtures: one per format and
// version, both directions of inspection, both class schemes, the encodings, missing media.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "hilfe.hpp"
#include "klassen.hpp"

using namespace rvtest;

namespace {

// The sizes are compared first, so the loop stays within both arrays. ASSERT leaves only this
// helper; the calling test goes on.
void punktGleich(const json& ist, std::vector<double> soll) {
    ASSERT_EQ(ist.size(), soll.size()) << ist.dump();
    for (std::size_t i = 0; i < soll.size(); ++i) EXPECT_NEAR(ist[i].get<double>(), soll[i], 1e-6) << ist.dump();
}

// Returns the first match only, so a later observation with the same code is not seen through it.
// The reference points into the line passed in, which must outlive it.
const json& feststellung(const json& leitung, const std::string& code) {
    for (const json& f : leitung["feststellungen"])
        if (f["code"] == code) return f;
    throw std::runtime_error("keine Feststellung " + code);
}

// Matches a part of an entry. Two calls may be met by two different entries; a test that needs
// both parts in one entry has to search itself.
bool enthaelt(const std::vector<std::string>& zeilen, const std::string& teil) {
    for (const std::string& z : zeilen)
        if (z.find(teil) != std::string::npos) return true;
    return false;
}

}  // namespace

struct Fall {
    std::vector<std::string> dateien;
    // One entry per file read, in reading order and with repeats: the pair of 2006 files gives the
    // same format twice.
    std::vector<std::string> formate;
    std::size_t leitungen, feststellungen, schaechte;
    std::string system;
    int zone;
    std::vector<double> ursprung;  // Rechtswert, Hochwert, Höhe
};

class JedesFormat : public testing::TestWithParam<Fall> {};

// Counts and origin for every format; nothing of what maps is lost.
TEST_P(JedesFormat, ZaehltUndVerschiebtAufDenUrsprung) {
    const Fall& f = GetParam();
    Ergebnis e = importiere(f.dateien);
    EXPECT_EQ(e.projekt["herkunft"]["formate"], json(f.formate));
    EXPECT_EQ(e.abbildung.leitungen, f.leitungen);
    // The summary's count and the list in the JSON are held against the same number, so neither
    // can change without the other.
    EXPECT_EQ(e.projekt["leitungen"].size(), f.leitungen);
    EXPECT_EQ(e.abbildung.feststellungen, f.feststellungen);
    EXPECT_EQ(e.abbildung.schaechte, f.schaechte);
    const json& u = e.projekt["ursprung"];
    EXPECT_EQ(u["system"], f.system);
    EXPECT_EQ(u["zone"], f.zone);
    punktGleich(json::array({u["rechtswert"], u["hochwert"], u["hoehe"]}), f.ursprung);
    // single precision keeps centimetres only near the origin
    for (const json& l : e.projekt["leitungen"])
        for (const json& p : l["achse"]) EXPECT_LT(std::fabs(p[0].get<double>()) + std::fabs(p[1].get<double>()), 1000);
}

// Without a name generator gtest numbers the cases from 0 in this order, so a case put in the
// middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Fixturen, JedesFormat,
    testing::Values(
        Fall{{"dwa_2010.xml"}, {"DWA-M 150 (04-2010)"}, 2, 14, 3, "GK", 2, {2526110, 5631193, 130}},
        Fall{{"isybau2006_stamm.xml", "isybau2006_zustand.xml"}, {"ISYBAU XML 2006-10", "ISYBAU XML 2006-10"}, 1, 6, 2,
             "GK", 3, {3570530, 5829820, 39}},
        Fall{{"isybau2013.xml"}, {"ISYBAU XML 2013-02"}, 1, 4, 2, "UTM", 32, {570410, 5827908, 38}},
        Fall{{"isybau2017.xml"}, {"ISYBAU XML 2017-07"}, 1, 3, 2, "UTM", 32, {497050, 5678545, 316}}));

TEST(Dwa, UnbrauchbareVideozeitWirdNichtUebernommen) {
    // a counter far beyond any video (a fuzzer's find: its seconds overflowed the clock text)
    std::ifstream ein(fixtur("dwa_2010.xml"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(ein)), std::istreambuf_iterator<char>());
    const std::string alt = "<HZ008>0:00:04</HZ008>";
    // Stops here if the fixture no longer holds this field; otherwise replace would be called with
    // npos and throw.
    ASSERT_NE(text.find(alt), std::string::npos);
    text.replace(text.find(alt), alt.size(), "<HZ008>999999999999999999999999999999:00:04</HZ008>");
    Ordner o;
    // The path is absolute, so it is read from the temporary folder and not from the fixtures.
    Ergebnis e = importiere({o.datei("export.xml", text).string()});
    const json& riss = feststellung(e.leitung("S1-S2"), "BAB");
    // The clock text and the seconds go together: neither may stay behind when the time is
    // refused. The observation itself is kept, and so is the time of the other one checked below.
    EXPECT_FALSE(riss.contains("xmlZeit"));
    EXPECT_FALSE(riss.contains("xmlZeitSek"));
    EXPECT_EQ(feststellung(e.leitung("S1-S2"), "BBA")["xmlZeit"], "00:00:05");
    const auto& h = e.abbildung.hinweise;
    // Both parts must stand in the same hint, which two calls of enthaelt would not prove.
    EXPECT_TRUE(std::any_of(h.begin(), h.end(), [](const std::string& z) {
        return z.find("BAB bei 6,40 m: Videozeit") != std::string::npos && z.find("unbrauchbar") != std::string::npos;
    })) << testing::PrintToString(h);
}

TEST(Dwa, LeitungInFliessrichtung) {
    Ergebnis e = importiere({"dwa_2010.xml"});
    const json& l = e.leitung("S1-S2");
    ASSERT_EQ(l["achse"].size(), 3u);
    punktGleich(l["achse"][0], {-10, 7, -1.85});  // invert 128.0 − 130 + DN 300 / 2
    // The same sum at the lower end: 127.8 − 130 + 0.15 = −2.05, a fall of 0.2 m over the 20 m of
    // the line.
    punktGleich(l["achse"][2], {10, 7, -2.05});
    EXPECT_EQ(l["inspektionslaenge"], 20.0);
    EXPECT_EQ(l["dn"], 300.0);
    EXPECT_EQ(l["material"], "STZ");
    EXPECT_EQ(l["fliessrichtung"], "mit");
    EXPECT_EQ(l["richtungQuelle"], "DWA-M 150, Feld HI101");
    // The extra parentheses are needed: the macro would take the comma inside the braces as the
    // start of another argument.
    EXPECT_EQ((std::pair{l["vonSchacht"], l["bisSchacht"]}), (std::pair{json("S1"), json("S2")}));
    EXPECT_EQ(l["inspektionsdatum"], "2025-04-07");

    const json& riss = feststellung(l, "BAB");
    EXPECT_EQ(riss["text"], "L\u00e4ngsriss im Scheitel");  // ISO-8859-1 in the file, UTF-8 here
    // The range runs across twelve, so the start may be larger than the end; the pair must not be
    // sorted.
    EXPECT_EQ(riss["uhr"], json::array({11, 1}));
    EXPECT_EQ(riss["klasse"], "B");  // HZ011 as a letter
    EXPECT_FALSE(riss.contains("zustandsklassen"));
    // The file has 0:00:04; the hour is padded to two digits, and the same time is given once more
    // in seconds.
    EXPECT_EQ((std::pair{riss["xmlZeit"], riss["xmlZeitSek"]}), (std::pair{json("00:00:04"), json(4.0)}));
    EXPECT_EQ((std::pair{riss["wert1"], riss["kennzeichen"]}), (std::pair{json(2.0), json("B")}));

    const json& wurzel = feststellung(l, "BBA");
    EXPECT_EQ(wurzel["klasse"], "A");  // DWA-M 149-3 class 1: severity 4
    // Only the classes the file gives are listed. The overall class stands alone here, while BAJ
    // on the other line has the three protection goals and no overall class.
    EXPECT_EQ(wurzel["zustandsklassen"], json({{"schema", "DWA-M 149-3"}, {"gesamt", 1}}));
    EXPECT_EQ(wurzel["text"], "Wurzeln (BBA C), 15%");  // built: the file has no text
    EXPECT_EQ(feststellung(l, "BDB")["klasse"], "C");    // class 4: severity 1
    EXPECT_FALSE(feststellung(l, "BCD").contains("uhr"));  // "00" is no clock position
    EXPECT_EQ(feststellung(l, "AEC")["wert1"], 250.0);
    EXPECT_EQ(feststellung(l, "AED")["kennzeichen"], "PVCU");
    EXPECT_NE(feststellung(l, "AED")["text"].get<std::string>().find("Werkstoff, PVCU"), std::string::npos);
    // the connection at 3 o'clock, seen looking east: a stub to the south
    ASSERT_EQ(l["abzweige"].size(), 1u);
    // The base lies 2.5 m behind the start of the axis, and its height follows the fall: 0.2 × 2.5
    // / 20 = 0.025 below −1.85 gives −1.875. The tip is 0.75 m further south at the same height.
    punktGleich(l["abzweige"][0]["basis"], {-7.5, 7, -1.875});
    punktGleich(l["abzweige"][0]["spitze"], {-7.5, 6.25, -1.875});

    // A BDB was also found among the mapped observations above, so leaving one out does not drop
    // the others with its code.
    EXPECT_TRUE(enthaelt(e.abbildung.ausgelassen, "Feststellung BDB (Zeile"));
    EXPECT_TRUE(enthaelt(e.abbildung.ausgelassen, "Station fehlt"));
    // A line without geometry is left out whole, and the entry says how many observations go with
    // it.
    EXPECT_TRUE(enthaelt(e.abbildung.ausgelassen, "Leitung X1-X2 (1 Feststellungen): keine verwendbare Geometrie"));
}

TEST(Dwa, GegenDieFliessrichtungZwischenDenSchaechten) {
    Ergebnis e = importiere({"dwa_2010.xml"});
    const json& l = e.leitung("S2-S3");
    // no GO: from manhole S2 (bottom 127.8) to S3 (127.6), reversed for the inspection from S3
    ASSERT_EQ(l["achse"].size(), 2u);
    // The bottom of S3 gives 127.6 − 130 = −2.4, and the axis runs 0.2 m above it. S2 works out
    // the same way: 127.8 − 130 + 0.2 = −2.0.
    punktGleich(l["achse"][0], {10, -8, -2.2});
    punktGleich(l["achse"][1], {10, 7, -2.0});
    EXPECT_EQ(l["fliessrichtung"], "gegen");
    // The manholes follow the inspection, so they are swapped against the line's name, S2-S3,
    // which stays as it is.
    EXPECT_EQ((std::pair{l["vonSchacht"], l["bisSchacht"]}), (std::pair{json("S3"), json("S2")}));
    // condition classes per protection goal (HZ206–HZ208): stability 1 is the worst, severity 4
    const json& baj = feststellung(l, "BAJ");
    // In this scheme the lowest number is the worst, so stability 1 decides over tightness 3 and
    // operation 4.
    EXPECT_EQ(baj["klasse"], "A");
    EXPECT_EQ(baj["zustandsklassen"],
              json({{"schema", "DWA-M 149-3"}, {"dichtheit", 3}, {"standsicherheit", 1}, {"betriebssicherheit", 4}}));
    EXPECT_EQ(baj["text"], "Verschobene Verbindung (BAJ B), 30 mm");
    // 9 o'clock looking north is west
    ASSERT_EQ(l["abzweige"].size(), 1u);
    // The base is 5 m from S3 on a line of 15 m: −2.2 + 0.2 × 5 / 15 = −2.1333. The unrounded
    // value would miss the tolerance of 1e-6 in punktGleich.
    punktGleich(l["abzweige"][0]["basis"], {10, -3, -2.133});  // rounded to millimetres
    EXPECT_NEAR(l["abzweige"][0]["spitze"][0].get<double>(), 9.2, 1e-3);
}

// Of two files with the video's name the first in path order is taken, and the summary says so.
TEST(Dwa, DoppeltesVideoWirdGenannt) {
    Ordner medien;
    // The two names differ only in case and therefore count as the same video; folder a comes
    // before b.
    medien.datei("a/S3-S2.mpg");
    medien.datei("b/s3-s2.MPG");
    Ergebnis e = importiere({"dwa_2010.xml"}, medien.pfad, false, false);
    // The project path takes the spelling of the file found. The hint below quotes S3-S2.MPG,
    // which is the spelling of neither file.
    EXPECT_EQ(e.leitung("S2-S3")["videos"][0]["pfad"], "videos/S3-S2.mpg");
    EXPECT_TRUE(enthaelt(e.abbildung.hinweise, "„S3-S2.MPG“ liegt 2-mal in den Medienordnern; genommen: " +
                                                   (medien.pfad / "a/S3-S2.mpg").string()));
}

TEST(Dwa, SchaechteMitIhrerInspektion) {
    Ergebnis e = importiere({"dwa_2010.xml"});
    const json& s1 = e.projekt["schaechte"][0];
    EXPECT_EQ(s1["name"], "S1");
    punktGleich(s1["mitte"], {-10, 7, 0.1});
    // Cover minus depth: 0.1 − 2.1 = −2.0, or 128.0 with the origin at 130, the invert at which
    // line S1-S2 starts. The subtraction is not exact in binary, hence the tolerance.
    EXPECT_NEAR(s1["sohle"].get<double>(), 0.1 - 2.1, 1e-9);
    EXPECT_EQ(s1["radius"], 0.5);  // KG308 100 cm
    EXPECT_EQ(s1["inspektionsdatum"], "2025-04-13");
    ASSERT_EQ(s1["feststellungen"].size(), 2u);
    EXPECT_EQ(s1["feststellungen"][1]["klasse"], "B");  // DWA-M 149-3 class 2
}

TEST(Isybau2013, GegenFliessrichtungMitFilmUndSchutzzielen) {
    Ordner medien;
    // The folder and the case of the name differ from the export's 119043-H.mpg; the video must be
    // found all the same.
    medien.datei("MPEG/119043-h.MPG");
    Ergebnis e = importiere({"isybau2013.xml"}, medien.pfad, false, false);
    const json& l = e.leitung("119043");
    EXPECT_EQ(l["fliessrichtung"], "gegen");
    punktGleich(l["achse"][0], {10, 7, -0.35});  // the lower manhole first
    punktGleich(l["achse"][1], {-10, -8, -0.25});
    // Agrees with the axis: 20 m east and 15 m north make 25 m.
    EXPECT_EQ(l["inspektionslaenge"], 25.0);
    EXPECT_EQ(l["vonSchacht"], "119044");
    // timecode 02:11:42:00 against the film's offset (02:11:22:00 is its frame 0)
    EXPECT_EQ(feststellung(l, "BCA")["xmlZeitSek"], 20.0);
    EXPECT_EQ(feststellung(l, "BBA")["xmlZeit"], "00:00:45");
    const json& bba = feststellung(l, "BBA");
    EXPECT_EQ(bba["klasse"], "B");  // ISYBAU: tightness 3, operation 2 → severity 3
    EXPECT_EQ(bba["zustandsklassen"], json({{"schema", "ISYBAU"}, {"dichtheit", 3}, {"betriebssicherheit", 2}}));
    // A single clock position is still an array, with one element instead of two.
    EXPECT_EQ(feststellung(l, "BCA")["uhr"], json::array({3}));
    ASSERT_EQ(l["videos"].size(), 1u);
    const json& v = l["videos"][0];
    EXPECT_EQ(v["pfad"], "videos/119043-h.MPG");
    EXPECT_EQ(v["quelleOriginal"], "119043-H.mpg");
    EXPECT_EQ(v["synchronisation"]["status"], "vorschlag_xml_zeit");
    // A video that does not play is still taken over under its own name. The hints tell the user
    // so and name the switch that converts it.
    EXPECT_TRUE(enthaelt(e.abbildung.hinweise, "spielt im Fenster nicht"));
    EXPECT_TRUE(enthaelt(e.abbildung.hinweise, "--umwandeln"));
    ASSERT_EQ(e.abbildung.medien.size(), 1u);
    EXPECT_FALSE(e.abbildung.medien[0].umwandeln);

    // The same import with conversion: the target gets the ending mp4, quelleOriginal keeps the
    // name from the export, the medium is marked for conversion and the warning goes away.
    Ergebnis u = importiere({"isybau2013.xml"}, medien.pfad, true, false);
    EXPECT_EQ(u.leitung("119043")["videos"][0]["pfad"], "videos/119043-h.mp4");
    EXPECT_EQ(u.leitung("119043")["videos"][0]["quelleOriginal"], "119043-H.mpg");
    ASSERT_EQ(u.abbildung.medien.size(), 1u);
    EXPECT_TRUE(u.abbildung.medien[0].umwandeln);
    EXPECT_FALSE(enthaelt(u.abbildung.hinweise, "spielt im Fenster nicht"));
}

// Measures count their stations from the upper manhole (Dokumentationsrichtung "O"); the line
// was inspected from the lower one, so they are mirrored onto its stations.
TEST(Isybau2013, SanierungsmassnahmenAufDenStationenDerInspektion) {
    Ergebnis e = importiere({"isybau2013.xml"});
    const json& m = e.projekt["massnahmen"];
    ASSERT_EQ(m.size(), 2u) << m.dump();
    // Mirrored on the 25 m line: stations 2 to 3 from the upper manhole become 25 − 3 = 22 and 25
    // − 2 = 23. The ends change places, so the start stays the smaller one. The whole object is
    // compared, so an added field fails here too.
    EXPECT_EQ(m[0], json({{"id", "119043/M1"}, {"leitung", "119043"}, {"typ", "Kurzliner"}, {"von", 22.0}, {"bis", 23.0},
                          {"farbe", "#e85a60"}, {"kommentar", "Muffe abdichten · Beginn 2014-05-12"},
                          {"reihenfolge", 1}, {"vorschau", "ohne"}}));
    // a procedure code the viewer does not know stays as written; no position: the whole line
    EXPECT_EQ((std::tuple{m[1]["typ"], m[1]["von"], m[1]["bis"], m[1]["farbe"], m[1]["reihenfolge"]}),
              (std::tuple{json("SL"), json(0.0), json(25.0), json("#e9a3d2"), json(2)}));
    EXPECT_EQ(m[1]["kommentar"], "Sanierungsumfang 1");
    EXPECT_EQ(e.abbildung.massnahmen, 2u);
}

TEST(Isybau2006, StammUndZustandAusZweiDateien) {
    Ordner medien;
    medien.datei("Fotos/K1K2_1230.JPG");
    medien.datei("Bericht K1K2.pdf", "%PDF-1.4");
    medien.datei("Übersichtsplan.pdf", "%PDF-1.4");
    medien.datei("Berichte/tv-bericht_0815.pdf", "%PDF-1.4");
    medien.datei("schachtprotokoll k2.pdf", "%PDF-1.4");
    Ergebnis e = importiere({"isybau2006_stamm.xml", "isybau2006_zustand.xml"}, medien.pfad);
    const json& l = e.leitung("K1K2");
    EXPECT_EQ(l["fliessrichtung"], "mit");
    // With DN 250 the axis lies 0.125 m above the invert: −2.375 stands for −2.5, or 36.5 with the
    // origin at 39.
    punktGleich(l["achse"][0], {-30, -20, -2.375});
    punktGleich(l["achse"][1], {0, 20, -2.575});
    EXPECT_EQ((std::pair{l["dn"], l["material"]}), (std::pair{json(250.0), json("B")}));
    const json& bab = feststellung(l, "BAB");
    EXPECT_EQ(bab["klasse"], "A");  // stability 4
    EXPECT_EQ(bab["uhr"], json::array({2, 4}));
    EXPECT_EQ(bab["foto"], "fotos/K1K2_1230.JPG");
    // The clock text drops the fraction of a second; only the number of seconds keeps it.
    EXPECT_EQ((std::pair{bab["xmlZeit"], bab["xmlZeitSek"]}), (std::pair{json("00:01:30"), json(90.48)}));
    EXPECT_EQ(feststellung(l, "BBC")["text"], "Ablagerungen (BBC A), 10.00% \u2013 Ablagerungen in der Sohle");
    // Without a film the key is missing, not an empty list, so a reader must test for it first.
    EXPECT_FALSE(l.contains("videos"));
    EXPECT_TRUE(enthaelt(e.abbildung.ausgelassen, "Leitung K2K9: keine Inspektion"));
    const json& k1 = e.projekt["schaechte"][0];
    EXPECT_EQ(k1["radius"], 0.6);
    ASSERT_EQ(k1["feststellungen"].size(), 2u);
    EXPECT_EQ(k1["feststellungen"][1]["station"], 1.5);
    EXPECT_EQ(k1["feststellungen"][1]["klasse"], "B");
    // every PDF is a document; the master data's Dokumente tie theirs to a line or manhole by
    // file name and give the title; otherwise a line's name in the file name ties it
    std::map<std::string, json> doks;
    // Keyed by the original file name, so apart from the number in doc/dok-1.pdf the order of the
    // documents does not matter.
    for (const json& d : e.projekt["dokumente"]) doks[d["original"]] = d;
    // Must come before the lookups: the index operator of the map adds an empty entry for a name
    // it lacks, and the size would then no longer tell.
    ASSERT_EQ(doks.size(), 4u);
    EXPECT_EQ(doks["Bericht K1K2.pdf"]["titel"], "Bericht K1K2");
    EXPECT_EQ(doks["Bericht K1K2.pdf"]["leitung"], "K1K2");
    EXPECT_EQ(doks["Bericht K1K2.pdf"]["datei"], "doc/dok-1.pdf");
    // The length of the text "%PDF-1.4" written above, in bytes.
    EXPECT_EQ(doks["Bericht K1K2.pdf"]["groesse"], 8);
    // This file name holds no line name, so the title and the tie can come only from the master
    // data.
    EXPECT_EQ((std::pair{doks["tv-bericht_0815.pdf"]["titel"], doks["tv-bericht_0815.pdf"]["leitung"]}),
              (std::pair{json("TV-Inspektionsbericht"), json("K1K2")}));
    EXPECT_EQ((std::pair{doks["schachtprotokoll k2.pdf"]["titel"], doks["schachtprotokoll k2.pdf"]["schacht"]}),
              (std::pair{json("Schachtprotokoll"), json("K2")}));
    // A document that nothing ties to a line or manhole is still listed, without either key.
    EXPECT_FALSE(doks["Übersichtsplan.pdf"].contains("leitung"));
    EXPECT_FALSE(doks["Übersichtsplan.pdf"].contains("schacht"));
    EXPECT_EQ((std::tuple{e.abbildung.fotos, e.abbildung.dokumente, e.abbildung.videos}), (std::tuple{1u, 4u, 0u}));
}

TEST(Isybau2017, Utf8UndStandsicherheit) {
    Ergebnis e = importiere({"isybau2017.xml"});
    // The name holds an umlaut, so the lookup works only if the bytes reach the JSON as UTF-8.
    const json& l = e.leitung("S\u00fcd-Nord");
    EXPECT_EQ(l["fliessrichtung"], "gegen");
    EXPECT_EQ(l["vonSchacht"], "Schacht Nord");
    punktGleich(l["achse"][0], {0, 15, -3.4});
    const json& baj = feststellung(l, "BAJ");
    EXPECT_EQ(baj["klasse"], "A");  // stability 5
    EXPECT_EQ(baj["text"], "Verschobene Verbindung (BAJ B), 20.00 mm \u2013 Muffe verschoben \u2013 Wurzeleinwuchs m\u00f6glich");
    EXPECT_EQ(e.projekt["schaechte"][1]["name"], "Schacht Nord");
}

TEST(Klassen, EineTabelleFuerBeideSchemata) {
    using rvimport::Schema;
    struct K {
        Schema schema;
        int klasse;
        std::optional<std::string> soll;
    };
    // The scales run in opposite directions: DWA-M 149-3 is worst at 0 and ISYBAU at 5. The
    // mildest number of each, 5 and 0, gives no letter at all, which differs from the mildest
    // letter C.
    for (const K& k : std::vector<K>{{Schema::DwaM1493, 0, "A"}, {Schema::DwaM1493, 1, "A"}, {Schema::DwaM1493, 2, "B"},
                                     {Schema::DwaM1493, 3, "B"}, {Schema::DwaM1493, 4, "C"}, {Schema::DwaM1493, 5, std::nullopt},
                                     {Schema::Isybau, 5, "A"}, {Schema::Isybau, 4, "A"}, {Schema::Isybau, 3, "B"},
                                     {Schema::Isybau, 2, "B"}, {Schema::Isybau, 1, "C"}, {Schema::Isybau, 0, std::nullopt}}) {
        rvimport::Zustandsklassen z;
        z.schema = k.schema;
        z.gesamt = k.klasse;
        EXPECT_EQ(rvimport::klasseAus(z), k.soll) << rvimport::schemaName(k.schema) << " " << k.klasse;
    }
    rvimport::Zustandsklassen z;  // the worst protection goal counts
    z.schema = Schema::Isybau;
    // Alone these would give C, A and B. ISYBAU counts upwards, so the highest, 4, decides. The
    // overall class stays unset, so the result rests on the goals.
    z.dichtheit = 1;
    z.standsicherheit = 4;
    z.betriebssicherheit = 2;
    EXPECT_EQ(rvimport::klasseAus(z), "A");
}

TEST(Medien, NamenOhneGrossKleinUndPfad) {
    Ordner o;
    o.datei("a/b/S3-S2.mpg");
    // The umlaut is there to show that case is ignored beyond ASCII as well.
    o.datei("Fotos/ÄRGER.JPG");
    auto m = rvimport::Medienverzeichnis::lies({o.pfad});
    ASSERT_TRUE(m) << m.error();
    // Both kinds of slash separate folders, and only the last part of the name counts; the folders
    // in the export need not exist. What comes back is the path on disk in its own spelling.
    EXPECT_EQ(m->finde("Videos\\s3-s2.MPG"), o.pfad / "a/b/S3-S2.mpg");
    EXPECT_EQ(m->finde("C:/Inspektion/ärger.jpg"), o.pfad / "Fotos/ÄRGER.JPG");
    EXPECT_FALSE(m->finde("fehlt.jpg"));
    // Nothing is left after the last separator, and an empty name must not match a file.
    EXPECT_FALSE(m->finde("Videos\\"));
}
