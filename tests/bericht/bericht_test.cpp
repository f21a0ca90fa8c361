// The condition report's command: where the PDF goes, what the printer is asked to write, how
// the finished file takes the target's name, and every answer the page can get.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "bericht/speichern.hpp"
#include "bericht/uebernimm.hpp"

namespace fs = std::filesystem;

namespace {

// mkdtemp writes the generated name over the X characters, hence the writable string. The pointer
// refers into that string and becomes a path before the string is destroyed.
fs::path neuer_ordner() {
    std::string muster = (fs::temp_directory_path() / "rv-bericht-XXXXXX").string();
    const char* ordner = ::mkdtemp(muster.data());
    if (ordner == nullptr) throw std::runtime_error("mkdtemp");
    return ordner;
}

// A file that cannot be opened reads as an empty string, just like an empty file, so the tests
// check existence separately with fs::exists.
std::string lies(const fs::path& pfad) {
    std::ifstream datei(pfad, std::ios::binary);
    std::stringstream inhalt;
    inhalt << datei.rdbuf();
    return inhalt.str();
}

// Truncates an existing file. The temporary stream closes at the end of the statement, so the
// bytes are written when this returns.
void schreibe(const fs::path& pfad, const std::string& inhalt) { std::ofstream(pfad, std::ios::binary) << inhalt; }

// A run of the command with a printer that writes `inhalt` (or fails with `fehler`), a dialog
// that answers `gewaehlt`, and background work run at once.
struct Lauf {
    // When set, the report goes there without a dialog; when unset, the dialog is asked.
    std::optional<fs::path> testordner;
    // nullopt stands for a cancelled dialog.
    std::optional<fs::path> gewaehlt;
    std::string inhalt = "%PDF-1.5 Bericht";
    // Unset, the printer succeeds; otherwise this is the error it reports.
    std::optional<std::string> druckfehler;

    int dialoge = 0;
    std::optional<fs::path> gedruckt_nach;
    // The outer optional tells whether the command has answered at all; the value inside holds the
    // JSON or the error text.
    std::optional<bericht::Antwort> antwort;

    // Dialog, printer and background work all call back before they return, so these tests can
    // examine the answer right after starte without waiting. The Lauf must outlive the call, since
    // the callbacks hold its address.
    void starte(const nlohmann::json& argumente) {
        const dokument::ZeigeSpeicherdialog dialog = [this](const dokument::Dialogvorgabe& vorgabe, auto fertig) {
            ++dialoge;
            EXPECT_EQ(vorgabe.titel, "Bericht speichern");
            EXPECT_TRUE(vorgabe.nur_pdf);
            fertig(gewaehlt);
        };
        const bericht::DruckeAlsPdf drucke = [this](const fs::path& datei, auto fertig) {
            gedruckt_nach = datei;
            if (druckfehler) {
                schreibe(datei, "halb");  // a printer that gave up half-way
                fertig(std::unexpected(*druckfehler));
                return;
            }
            // With an empty inhalt, a file that already exists is left as it is; otherwise the
            // file is written, if need be with zero bytes.
            if (!inhalt.empty() || !fs::exists(datei)) schreibe(datei, inhalt);
            fertig({});
        };
        const dokument::Hintergrund sofort = [](std::function<void()> arbeit) { arbeit(); };
        // Reports every environment variable as unset, so the settings of the machine do not reach
        // the command through it.
        const dokument::Umgebung umgebung = [](const char*) { return std::optional<std::string>(); };
        bericht::rv_bericht_speichern(argumente, testordner, umgebung, dialog, drucke, sofort,
                                      [this](bericht::Antwort a) { antwort = std::move(a); });
    }
};

}  // namespace

TEST(BerichtBefehl, TestordnerDruckeInTeildateiUndBenenneUm) {
    const fs::path ordner = neuer_ordner();
    // An older report under the same name, which the new one has to replace.
    schreibe(ordner / "Zustandsbericht GL 01.pdf", "alt");
    Lauf lauf;
    lauf.testordner = ordner;
    lauf.starte({{"name", "Zustandsbericht GL 01.pdf"}});
    ASSERT_TRUE(lauf.antwort.has_value());
    ASSERT_TRUE(lauf.antwort->has_value()) << lauf.antwort->error();
    EXPECT_EQ(**lauf.antwort, (ordner / "Zustandsbericht GL 01.pdf").string());
    EXPECT_EQ(lauf.dialoge, 0);
    // the printer never writes the target itself, only its temporary sibling
    EXPECT_EQ(lauf.gedruckt_nach, ordner / "Zustandsbericht GL 01.rv-teil");
    EXPECT_EQ(lies(ordner / "Zustandsbericht GL 01.pdf"), "%PDF-1.5 Bericht");
    EXPECT_FALSE(fs::exists(ordner / "Zustandsbericht GL 01.rv-teil"));
    fs::remove_all(ordner);
}

TEST(BerichtBefehl, NameWirdGesaeubert) {
    const fs::path ordner = neuer_ordner();
    Lauf lauf;
    lauf.testordner = ordner;
    // Slash, colon and question mark each become an underscore while blanks stay: "A/B: 3?" turns
    // into "A_B_ 3_".
    lauf.starte({{"name", "Zustandsbericht A/B: 3?.pdf"}});
    ASSERT_TRUE(lauf.antwort && lauf.antwort->has_value());
    EXPECT_EQ(**lauf.antwort, (ordner / "Zustandsbericht A_B_ 3_.pdf").string());
    fs::remove_all(ordner);
}

TEST(BerichtBefehl, DialogGewaehltUndAbgebrochen) {
    const fs::path ordner = neuer_ordner();
    Lauf gewaehlt;
    gewaehlt.gewaehlt = ordner / "anderswo.pdf";
    gewaehlt.starte({{"name", "Zustandsbericht Projekt.pdf"}});
    EXPECT_EQ(gewaehlt.dialoge, 1);
    ASSERT_TRUE(gewaehlt.antwort && gewaehlt.antwort->has_value());
    EXPECT_EQ(**gewaehlt.antwort, (ordner / "anderswo.pdf").string());
    EXPECT_EQ(lies(ordner / "anderswo.pdf"), "%PDF-1.5 Bericht");

    Lauf abgebrochen;
    // gewaehlt is left unset here. Cancelling is a successful answer of JSON null, not an error,
    // and the printer is not called.
    abgebrochen.starte({{"name", "Zustandsbericht Projekt.pdf"}});
    EXPECT_EQ(abgebrochen.dialoge, 1);
    ASSERT_TRUE(abgebrochen.antwort && abgebrochen.antwort->has_value());
    EXPECT_TRUE((*abgebrochen.antwort)->is_null());
    EXPECT_FALSE(abgebrochen.gedruckt_nach.has_value());
    fs::remove_all(ordner);
}

TEST(BerichtBefehl, FehlerLassenKeineDateiZurueck) {
    const fs::path ordner = neuer_ordner();
    schreibe(ordner / "alt.pdf", "alt");
    struct Fall {
        const char* was;
        std::optional<std::string> druckfehler;
        std::string inhalt;
        std::string meldung_beginnt;
    };
    // In the first case the printer leaves "halb" in the temporary file, so there is something to
    // clean up, and inhalt plays no part. In the second it reports success, but its file has zero
    // bytes.
    const Fall faelle[] = {
        {"Drucker meldet einen Fehler", "Drucken fehlgeschlagen: kein Platz", "x", "Drucken fehlgeschlagen: kein Platz"},
        {"Drucker schreibt nichts", std::nullopt, "", "Drucken fehlgeschlagen: die PDF-Datei ist leer"},
    };
    for (const auto& fall : faelle) {
        Lauf lauf;
        lauf.testordner = ordner;
        lauf.druckfehler = fall.druckfehler;
        lauf.inhalt = fall.inhalt;
        lauf.starte({{"name", "alt.pdf"}});
        ASSERT_TRUE(lauf.antwort.has_value()) << fall.was;
        ASSERT_FALSE(lauf.antwort->has_value()) << fall.was;
        // rfind limited to position 0 tests how the message begins; what follows may vary.
        EXPECT_EQ(lauf.antwort->error().rfind(fall.meldung_beginnt, 0), 0u) << fall.was << ": " << lauf.antwort->error();
        EXPECT_EQ(lies(ordner / "alt.pdf"), "alt") << fall.was;
        EXPECT_FALSE(fs::exists(ordner / "alt.rv-teil")) << fall.was;
    }
    fs::remove_all(ordner);
}

TEST(BerichtBefehl, UngueltigeArgumente) {
    // No object at all, an object without the key, and the key with a number instead of text.
    for (const auto& argumente : {nlohmann::json(nullptr), nlohmann::json::object(), nlohmann::json({{"name", 3}})}) {
        Lauf lauf;
        lauf.starte(argumente);
        ASSERT_TRUE(lauf.antwort && !lauf.antwort->has_value());
        EXPECT_EQ(lauf.antwort->error(),
                  "Ungültiger Aufruf von rv_bericht_speichern: das Argument „name“ fehlt oder ist kein Text.");
        EXPECT_FALSE(lauf.gedruckt_nach.has_value());
    }
}

TEST(BerichtUebernimm, FehlendeDateiUndUmbenennfehler) {
    const fs::path ordner = neuer_ordner();
    const auto fehlt = bericht::uebernimm(ordner / "nichts.rv-teil", ordner / "nichts.pdf");
    ASSERT_FALSE(fehlt.has_value());
    EXPECT_EQ(fehlt.error().rfind("Drucken fehlgeschlagen: keine Datei geschrieben", 0), 0u) << fehlt.error();

    // a target that is a folder with content cannot be replaced: the finished file stays
    schreibe(ordner / "x.rv-teil", "%PDF");
    // rename cannot put a regular file in the place of a directory, so this makes the last step
    // fail although the finished file is fine.
    fs::create_directories(ordner / "x.pdf" / "drin");
    const auto umbenannt = bericht::uebernimm(ordner / "x.rv-teil", ordner / "x.pdf");
    ASSERT_FALSE(umbenannt.has_value());
    EXPECT_EQ(umbenannt.error().rfind("Umbenennen fehlgeschlagen: ", 0), 0u) << umbenannt.error();
    EXPECT_EQ(lies(ordner / "x.rv-teil"), "%PDF");
    fs::remove_all(ordner);
}
