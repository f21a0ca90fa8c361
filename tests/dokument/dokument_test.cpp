// Saving a report: the cleaned name, the plan (folder or dialog), the copy through the
// temporary sibling and the command with its answers.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dokument/kopiere.hpp"
#include "dokument/sauber.hpp"
#include "dokument/speicherplan.hpp"
#include "dokument/speichern.hpp"
#include "lesedienst/wahl.hpp"

namespace fs = std::filesystem;

namespace {

// mkdtemp overwrites the X characters in place, so it needs the writable buffer of muster. The
// pointer it returns points into that buffer and is copied into the returned path before muster
// goes away.
fs::path neuer_ordner() {
    std::string muster = (fs::temp_directory_path() / "rv-dokument-XXXXXX").string();
    const char* ordner = ::mkdtemp(muster.data());
    if (ordner == nullptr) throw std::runtime_error("mkdtemp");
    return ordner;
}

// A missing or unreadable file also yields an empty string, so a test for an empty file has to
// check its existence separately.
std::string lies(const fs::path& pfad) {
    std::ifstream datei(pfad, std::ios::binary);
    std::stringstream inhalt;
    inhalt << datei.rdbuf();
    return inhalt.str();
}

// Creates missing parent folders and replaces existing content. The temporary stream closes at the
// end of its statement, so the bytes are on file before the function returns.
void schreibe(const fs::path& pfad, const std::string& inhalt) {
    fs::create_directories(pfad.parent_path());
    std::ofstream(pfad, std::ios::binary) << inhalt;
}

// Deterministic filler: the same saat yields the same bytes, so expected content can be compared
// exactly. x wraps modulo 2^32 and bits 16 to 23 become the byte; with saat 1 the first x is
// 1103527590, which gives 0xC6.
std::string muster(std::size_t groesse, unsigned saat) {
    std::string bytes(groesse, '\0');
    unsigned x = saat;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<char>(x >> 16);
    }
    return bytes;
}

// A small real project file, written by Python's zipfile with stored entries.
struct Fixture {
    // Must stay declared before projekt, whose initializer reads it; members are initialized in
    // declaration order.
    fs::path ordner = neuer_ordner();
    fs::path projekt = ordner / "Projekt.rv3d";
    // Entry name to expected content, used both to build the archive and to check copies. The
    // sizes are 100009, 0 and 20971537 bytes; the odd 17 keeps the large one from being a multiple
    // of any larger power of two, so block-wise copying ends on a partial block.
    std::map<std::string, std::string> eintraege = {
        {"doc/bericht.pdf", "%PDF-1.4\n" + muster(100000, 1)},
        {"doc/leer.pdf", ""},
        {"video/gross.mp4", muster(20 * 1024 * 1024 + 17, 2)},
    };

    Fixture() {
        const fs::path quelle = ordner / "quelle";
        for (const auto& [name, inhalt] : eintraege) schreibe(quelle / name, inhalt);
        // The script stands in single quotes for the shell and therefore uses only double quotes
        // inside. Names are stored relative to quelle, giving keys such as doc/bericht.pdf.
        // Sorting puts doc before video, so the large entry is the last data in the archive, which
        // the truncation test relies on.
        const std::string befehl = "python3 -c 'import sys,zipfile,os\n"
                                   "z=zipfile.ZipFile(sys.argv[2],\"w\",zipfile.ZIP_STORED)\n"
                                   "for d,_,fs in sorted(os.walk(sys.argv[1])):\n"
                                   " for f in sorted(fs):\n"
                                   "  p=os.path.join(d,f); z.write(p,os.path.relpath(p,sys.argv[1]))\n"
                                   "z.close()' '" +
                                   quelle.string() + "' '" + projekt.string() + "'";
        if (std::system(befehl.c_str()) != 0) throw std::runtime_error("Projektdatei nicht erzeugt");
    }
    ~Fixture() { fs::remove_all(ordner); }
};

// Built on first use and shared by the tests until the process exits, because generating the
// archive is costly. Tests that count files therefore work in subfolders of their own.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// The selection is process-wide state: kopiere receives no project path, so a test has to call
// this first or it copies from whatever an earlier test selected.
void oeffne(const fs::path& pfad) {
    lesedienst::vergiss_offen();
    lesedienst::waehle_datei(pfad.string());
}

// Directory iteration has no defined order, hence the sort. Subfolders are listed too, but not
// entered, so a leftover temporary file shows up as an extra name.
std::vector<std::string> dateien_in(const fs::path& ordner) {
    std::vector<std::string> namen;
    for (const auto& e : fs::directory_iterator(ordner)) namen.push_back(e.path().filename().string());
    std::sort(namen.begin(), namen.end());
    return namen;
}

}  // namespace

TEST(DokumentSauber, BeispieleUndRaender) {
    // The rows pin the order of steps: forbidden and control characters become underscores first,
    // then outer whitespace goes, then outer dots, once each. So ". . ." loses its two outer dots
    // and keeps " . ", while "  ...  " ends up empty and falls back to Bericht.pdf. Replacement
    // works per character, not per byte: the two bytes C2 85 give one underscore.
    const std::vector<std::pair<std::string, std::string>> faelle = {
        {"Bericht: 3/4?.pdf", "Bericht_ 3_4_.pdf"},
        {"  ..Plan.pdf..  ", "Plan.pdf"},
        {"...", "Bericht.pdf"},
        {"  ...  ", "Bericht.pdf"},
        {". . .", " . "},
        {"", "Bericht.pdf"},
        {"   ", "Bericht.pdf"},
        {"a\\b*c\"d<e>f|g", "a_b_c_d_e_f_g"},
        {"Zeile\nzwei\t.pdf", "Zeile_zwei_.pdf"},
        {"\x7f" "x\xC2\x85y\xC2\x9F", "_x_y_"},           // DEL and C1 controls
        {"\xC2\xA0\xE2\x80\x83Haus.pdf\xE3\x80\x80", "Haus.pdf"},  // no-break, em and ideographic space
        {"\tBericht.pdf", "_Bericht.pdf"},                  // a tab is a control character first
        {"Schäden – Übersicht.PDF", "Schäden – Übersicht.PDF"},
        {"..\\..\\etc", "_.._etc"},
        {"Kein Punkt", "Kein Punkt"},
    };
    for (const auto& [vorschlag, erwartet] : faelle) EXPECT_EQ(dokument::sauber(vorschlag), erwartet) << vorschlag;
}

TEST(DokumentPlan, OrdnerOderDialog) {
    // Two home folders, one with Downloads and one without, so the start folder can be seen to
    // depend on what exists on disk.
    const fs::path heim = neuer_ordner();
    const fs::path ohne_downloads = neuer_ordner();
    fs::create_directory(heim / "Downloads");
    struct Fall {
        const char* was;
        // Being set is what counts, not being non-empty: an empty path still selects the folder
        // plan and yields the relative path Bericht.pdf. RV_TEST_SPEICHERN_ORDNER in the
        // environment alone does not.
        std::optional<fs::path> testordner;
        std::map<std::string, std::string> umgebung;
        std::string name;
        // Set when the plan must be a finished path; empty when a dialog is expected, and only
        // then are nur_pdf and start compared.
        std::optional<fs::path> ziel;
        // Decided by the whole ending regardless of case: Plan.PDF counts, Plan.pdfx does not.
        bool nur_pdf;
        std::optional<fs::path> start;
    };
    const std::vector<Fall> faelle = {
        {"Testordner", fs::path("/tmp/x"), {{"HOME", heim}}, "a/b.pdf", fs::path("/tmp/x/a_b.pdf"), false, {}},
        {"leerer Testordner", fs::path(), {}, "...", fs::path("Bericht.pdf"), false, {}},
        {"Variable ohne Automatisierung", {}, {{"RV_TEST_SPEICHERN_ORDNER", "/tmp/x"}, {"HOME", heim}}, "a.pdf",
         std::nullopt, true, heim / "Downloads"},
        {"PDF mit Downloads", {}, {{"HOME", heim}}, "Plan.PDF", std::nullopt, true, heim / "Downloads"},
        {"kein PDF", {}, {{"HOME", heim}}, "Plan.pdfx", std::nullopt, false, heim / "Downloads"},
        {"ohne Downloads", {}, {{"HOME", ohne_downloads}}, "a.pdf", std::nullopt, true, std::nullopt},
        {"USERPROFILE vor HOME", {}, {{"USERPROFILE", heim}, {"HOME", ohne_downloads}}, "a.pdf", std::nullopt, true,
         heim / "Downloads"},
        {"ohne Heimordner", {}, {}, "a.pdf", std::nullopt, true, std::nullopt},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.was);
        // The lookup is passed in as a function, so the cases neither read nor change the real
        // environment of the test process.
        const auto umgebung = [&](const char* name) -> std::optional<std::string> {
            const auto stelle = fall.umgebung.find(name);
            if (stelle == fall.umgebung.end()) return std::nullopt;
            return stelle->second;
        };
        const auto plan = dokument::plane_speichern(fall.name, fall.testordner, umgebung);
        if (fall.ziel) {
            ASSERT_TRUE(std::holds_alternative<fs::path>(plan));
            EXPECT_EQ(std::get<fs::path>(plan), *fall.ziel);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<dokument::Dialogvorgabe>(plan));
        const auto& dialog = std::get<dokument::Dialogvorgabe>(plan);
        EXPECT_EQ(dialog.titel, "Bericht speichern");
        // Only shows that the plan passes the name through sauber; whether sauber itself is right
        // is settled by its own table.
        EXPECT_EQ(dialog.name, dokument::sauber(fall.name));
        EXPECT_EQ(dialog.nur_pdf, fall.nur_pdf);
        EXPECT_EQ(dialog.startordner, fall.start);
    }
    fs::remove_all(heim);
    fs::remove_all(ohne_downloads);
}

TEST(DokumentTeilpfad, EndungWirdErsetzt) {
    // Only the last extension is replaced, so x.tar.gz keeps .tar. A name already ending in
    // .rv-teil gets a second one, since otherwise the temporary file and the target would be the
    // same path.
    EXPECT_EQ(dokument::teil_pfad("/a/Bericht.pdf"), fs::path("/a/Bericht.rv-teil"));
    EXPECT_EQ(dokument::teil_pfad("/a/Bericht"), fs::path("/a/Bericht.rv-teil"));
    EXPECT_EQ(dokument::teil_pfad("/a/x.tar.gz"), fs::path("/a/x.tar.rv-teil"));
    EXPECT_EQ(dokument::teil_pfad("/a/x.rv-teil"), fs::path("/a/x.rv-teil.rv-teil"));
}

// Runs first: nothing has been selected yet in this process.
TEST(DokumentKopiere, OhneProjektUndMitKaputtemProjekt) {
    const fs::path ziel = fixture().ordner / "ohne.pdf";
    auto ergebnis = dokument::kopiere("doc/bericht.pdf", ziel);
    ASSERT_FALSE(ergebnis);
    EXPECT_EQ(ergebnis.error(), "Es ist keine Projektdatei geöffnet.");

    // Selecting a missing file raises nothing here; the failure surfaces as the error of the next
    // kopiere.
    oeffne(fixture().ordner / "gibt-es-nicht.rv3d");
    ergebnis = dokument::kopiere("doc/bericht.pdf", ziel);
    ASSERT_FALSE(ergebnis);
    EXPECT_TRUE(ergebnis.error().starts_with("Datei kann nicht geöffnet werden: ")) << ergebnis.error();
    EXPECT_FALSE(fs::exists(ziel));
    EXPECT_FALSE(fs::exists(dokument::teil_pfad(ziel)));
}

TEST(DokumentKopiere, ErfolgFehlendUndLeer) {
    auto& f = fixture();
    oeffne(f.projekt);
    const fs::path ziel = f.ordner / "aus" / "Bericht.pdf";
    fs::create_directories(ziel.parent_path());

    auto ergebnis = dokument::kopiere("doc/bericht.pdf", ziel);
    ASSERT_TRUE(ergebnis) << ergebnis.error();
    // The success value is the number of bytes copied, here 100009.
    EXPECT_EQ(*ergebnis, f.eintraege["doc/bericht.pdf"].size());
    EXPECT_EQ(lies(ziel), f.eintraege["doc/bericht.pdf"]);

    ergebnis = dokument::kopiere("doc/leer.pdf", f.ordner / "aus" / "leer.pdf");
    ASSERT_TRUE(ergebnis) << ergebnis.error();
    // An empty entry is a success carrying 0. The assertion above tests whether a value is
    // present, not whether it is non-zero.
    EXPECT_EQ(*ergebnis, 0u);
    EXPECT_TRUE(fs::exists(f.ordner / "aus" / "leer.pdf"));

    ergebnis = dokument::kopiere("doc/fehlt.pdf", f.ordner / "aus" / "fehlt.pdf");
    ASSERT_FALSE(ergebnis);
    EXPECT_EQ(ergebnis.error(), "Fehlt in Projektdatei: doc/fehlt.pdf");
    // The failed copy of doc/fehlt.pdf left neither a target nor a .rv-teil file.
    EXPECT_EQ(dateien_in(f.ordner / "aus"), (std::vector<std::string>{"Bericht.pdf", "leer.pdf"}));

    // kopiere does not create the target's folder. The message names the .rv-teil path because
    // that is the file it tries to create.
    ergebnis = dokument::kopiere("doc/bericht.pdf", f.ordner / "gibt-es-nicht" / "x.pdf");
    ASSERT_FALSE(ergebnis);
    EXPECT_EQ(ergebnis.error(), "Datei kann nicht angelegt werden (" + (f.ordner / "gibt-es-nicht" / "x.rv-teil").string() +
                                    "): No such file or directory (Fehler 2)");
}

// Replacing an existing report: the copy grows in the temporary sibling, the old file is never
// opened, truncated or deleted, and the new content takes its name in one rename.
TEST(DokumentKopiere, ErsetztBestehendeDateiUeberTeildatei) {
    auto& f = fixture();
    oeffne(f.projekt);
    const fs::path ordner = f.ordner / "ersetzen";
    fs::create_directories(ordner);
    const fs::path ziel = ordner / "Film.mp4";
    schreibe(ziel, "alter Inhalt");

    // The watch has to exist before the copy starts, or early events are lost. Non-blocking mode
    // makes read fail once the queue is drained, which ends the loop below instead of hanging.
    const int beobachter = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(beobachter, 0);
    ASSERT_GE(::inotify_add_watch(beobachter, ordner.c_str(),
                                  IN_CREATE | IN_MODIFY | IN_OPEN | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO),
              0);
    const auto ergebnis = dokument::kopiere("video/gross.mp4", ziel);
    ASSERT_TRUE(ergebnis) << ergebnis.error();

    std::map<std::string, std::vector<std::uint32_t>> ereignisse;
    alignas(inotify_event) char puffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(beobachter, puffer, sizeof puffer);
        if (n <= 0) break;
        // Records vary in length: a fixed header followed by len bytes of padded name. Stepping by
        // the header size alone would land inside the name.
        for (char* p = puffer; p < puffer + n;) {
            auto* e = reinterpret_cast<inotify_event*>(p);
            if (e->len > 0) ereignisse[e->name].push_back(e->mask & ~IN_ISDIR);
            p += sizeof(inotify_event) + e->len;
        }
    }
    ::close(beobachter);
    // A single move-in event is the whole history of the old name; opening, writing or deleting it
    // would have added entries. The events must be read before lies opens the target below, as
    // that would itself count as an open.
    EXPECT_EQ(ereignisse["Film.mp4"], std::vector<std::uint32_t>{IN_MOVED_TO});
    // inotify folds repeated identical events into one, so the writes show up at least once.
    const auto& teil = ereignisse["Film.rv-teil"];
    // Creation, at least one write and the final move away are the minimum.
    ASSERT_GE(teil.size(), 3u);
    EXPECT_EQ(teil.front(), static_cast<std::uint32_t>(IN_CREATE));
    EXPECT_NE(std::find(teil.begin(), teil.end(), static_cast<std::uint32_t>(IN_MODIFY)), teil.end());
    EXPECT_EQ(teil.back(), static_cast<std::uint32_t>(IN_MOVED_FROM));
    EXPECT_EQ(lies(ziel), f.eintraege["video/gross.mp4"]);
    EXPECT_EQ(dateien_in(ordner), std::vector<std::string>{"Film.mp4"});
}

// A real write failure: a child process may write at most 1 MiB per file.
TEST(DokumentKopiere, SchreibfehlerHinterlaesstNichts) {
    auto& f = fixture();
    oeffne(f.projekt);
    const fs::path ordner = f.ordner / "voll";
    fs::create_directories(ordner);
    const fs::path ziel = ordner / "gross.mp4";
    schreibe(ziel, "bleibt");

    // The limit is set in a forked child so that the test process keeps its own. Assertions made
    // there would not reach the parent, so the result travels back as text through this pipe.
    int rohr[2];
    ASSERT_EQ(::pipe(rohr), 0);
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    // The child must leave through _exit: a normal exit would run the destructor of the shared
    // fixture and delete the folder the parent still uses.
    if (kind == 0) {
        ::close(rohr[0]);
        // By default SIGXFSZ kills the process at the limit. Ignored, it lets write fail with
        // error 27, which kopiere can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are 1048576 bytes, far below the 20971537 of the entry, so the
        // failure comes after part of the data is written. The limit covers regular files, not the
        // pipe.
        const rlimit grenze{1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_FSIZE, &grenze);
        const auto ergebnis = dokument::kopiere("video/gross.mp4", ziel);
        const std::string text = ergebnis ? "ERFOLG" : ergebnis.error();
        [[maybe_unused]] auto n = ::write(rohr[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(rohr[1]);
    std::string text;
    char puffer[512];
    // Reads until end of file, which arrives only once no write end is open; that is why the
    // parent closes its own copy first.
    for (ssize_t n; (n = ::read(rohr[0], puffer, sizeof puffer)) > 0;) text.append(puffer, static_cast<std::size_t>(n));
    ::close(rohr[0]);
    int status = 0;
    ::waitpid(kind, &status, 0);
    EXPECT_EQ(text, "Schreiben fehlgeschlagen: File too large (Fehler 27)");
    EXPECT_EQ(dateien_in(ordner), std::vector<std::string>{"gross.mp4"});
    EXPECT_EQ(lies(ziel), "bleibt");
}

// The project file is cut short after it was opened: the copy fails mid-way with the reader's
// text and takes its half-written temporary file with it. A rename that fails keeps the copy.
TEST(DokumentKopiere, LesefehlerUndUmbenennfehler) {
    auto& f = fixture();
    // A private copy, because the truncation below would ruin the shared project for later tests.
    const fs::path kurz = f.ordner / "kurz.rv3d";
    fs::copy_file(f.projekt, kurz, fs::copy_options::overwrite_existing);
    oeffne(kurz);
    // Confirms that opening succeeded while the file was whole, so the later error can only come
    // from copying.
    ASSERT_TRUE(lesedienst::wahl() && lesedienst::wahl()->ergebnis);
    // Removes the archive's directory at the end and almost 4 MiB of the large entry before it.
    // Roughly 16 MiB stay readable, so the copy starts normally and fails partway.
    fs::resize_file(kurz, fs::file_size(kurz) - 4 * 1024 * 1024);

    const fs::path ordner = f.ordner / "lesefehler";
    fs::create_directories(ordner);
    auto ergebnis = dokument::kopiere("video/gross.mp4", ordner / "Film.mp4");
    ASSERT_FALSE(ergebnis);
    EXPECT_EQ(ergebnis.error(), "Datei ist abgeschnitten (Download unvollständig?)");
    EXPECT_TRUE(dateien_in(ordner).empty());

    oeffne(f.projekt);
    // A non-empty folder occupies the target name. The temporary file can still be written in
    // full, and only the final rename fails.
    fs::create_directories(ordner / "Bericht.pdf" / "belegt");
    ergebnis = dokument::kopiere("doc/bericht.pdf", ordner / "Bericht.pdf");
    ASSERT_FALSE(ergebnis);
    EXPECT_EQ(ergebnis.error(), "Umbenennen fehlgeschlagen: Is a directory (Fehler 21)");
    EXPECT_EQ(lies(ordner / "Bericht.rv-teil"), f.eintraege["doc/bericht.pdf"]);
}

namespace {

// Runs the command to its answer; the copy runs on a real thread.
struct Lauf {
    // Two layers: empty means no answer ever came, otherwise it holds either a JSON value or an
    // error text.
    std::optional<dokument::Antwort> antwort;
    // Stays empty when the command never asked for a dialog.
    std::optional<dokument::Dialogvorgabe> gezeigt;
};

// The simulated dialog answers at once with dialogwahl, where an empty value means cancelled. The
// environment lookup finds nothing, so results do not depend on the machine's home folder.
Lauf fuehre_aus(const nlohmann::json& argumente, std::optional<fs::path> testordner,
                std::optional<fs::path> dialogwahl) {
    Lauf lauf;
    std::thread arbeiter;
    dokument::rv_dokument_speichern(
        argumente, testordner, [](const char*) -> std::optional<std::string> { return std::nullopt; },
        [&](const dokument::Dialogvorgabe& vorgabe, std::function<void(std::optional<fs::path>)> fertig) {
            lauf.gezeigt = vorgabe;
            fertig(dialogwahl);
        },
        [&](std::function<void()> arbeit) { arbeiter = std::thread(std::move(arbeit)); },
        [&](dokument::Antwort antwort) { lauf.antwort = std::move(antwort); });
    // The worker writes into the local lauf by reference, so it must finish before the function
    // returns. If no work was handed over, the thread was never started and joining it would
    // throw.
    if (arbeiter.joinable()) arbeiter.join();
    return lauf;
}

}  // namespace

TEST(DokumentBefehl, UngueltigeArgumente) {
    // Covers null, an array instead of an object, each key missing, and each key with a wrong
    // type; a name of null is rejected just like an absent one.
    const std::vector<nlohmann::json> faelle = {
        nullptr, nlohmann::json::array({"doc/bericht.pdf", "a.pdf"}), {{"name", "a.pdf"}},
        {{"eintrag", "doc/bericht.pdf"}}, {{"eintrag", 5}, {"name", "a.pdf"}}, {{"eintrag", "doc/bericht.pdf"}, {"name", nullptr}},
    };
    for (const auto& argumente : faelle) {
        SCOPED_TRACE(argumente.dump());
        const auto lauf = fuehre_aus(argumente, fs::path("/tmp"), std::nullopt);
        ASSERT_TRUE(lauf.antwort);
        ASSERT_FALSE(*lauf.antwort);
        EXPECT_TRUE(lauf.antwort->error().starts_with("Ungültiger Aufruf von rv_dokument_speichern")) << lauf.antwort->error();
    }
}

TEST(DokumentBefehl, TestordnerDialogUndAbbruch) {
    auto& f = fixture();
    oeffne(f.projekt);
    const fs::path ordner = f.ordner / "befehl";
    fs::create_directories(ordner);
    const nlohmann::json argumente = {{"eintrag", "doc/bericht.pdf"}, {"name", " Bericht: 3/4?.pdf "}};

    // With a test folder no dialog appears, and the answer is the final path as a string, built
    // from the cleaned name.
    auto lauf = fuehre_aus(argumente, ordner, std::nullopt);
    EXPECT_FALSE(lauf.gezeigt);
    ASSERT_TRUE(lauf.antwort && *lauf.antwort) << (lauf.antwort ? lauf.antwort->error() : "keine Antwort");
    EXPECT_EQ(**lauf.antwort, (ordner / "Bericht_ 3_4_.pdf").string());
    EXPECT_EQ(lies(ordner / "Bericht_ 3_4_.pdf"), f.eintraege["doc/bericht.pdf"]);

    // Without a test folder the cleaned name is only the dialog's suggestion; the path chosen
    // there is used as it is.
    lauf = fuehre_aus(argumente, {}, ordner / "gewählt.pdf");
    ASSERT_TRUE(lauf.gezeigt);
    EXPECT_EQ(lauf.gezeigt->name, "Bericht_ 3_4_.pdf");
    ASSERT_TRUE(lauf.antwort && *lauf.antwort);
    EXPECT_EQ(**lauf.antwort, (ordner / "gewählt.pdf").string());
    EXPECT_EQ(lies(ordner / "gewählt.pdf"), f.eintraege["doc/bericht.pdf"]);

    lauf = fuehre_aus(argumente, {}, std::nullopt);
    ASSERT_TRUE(lauf.antwort && *lauf.antwort);
    // Cancelling is a success with a JSON null, which lets the caller tell it apart from a failed
    // save.
    EXPECT_TRUE((*lauf.antwort)->is_null());

    lauf = fuehre_aus({{"eintrag", "doc/fehlt.pdf"}, {"name", "x.pdf"}}, ordner, std::nullopt);
    ASSERT_TRUE(lauf.antwort && !*lauf.antwort);
    EXPECT_EQ(lauf.antwort->error(), "Fehlt in Projektdatei: doc/fehlt.pdf");
    // Neither the cancelled run nor the failed one added a file.
    EXPECT_EQ(dateien_in(ordner), (std::vector<std::string>{"Bericht_ 3_4_.pdf", "gewählt.pdf"}));
}
