// The command registry and the bridge's message form, without a window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "start/aufruf.hpp"
#include "start/automatisierung.hpp"
#include "start/befehle.hpp"
#include "update/updater.hpp"

namespace {

// What a test observes from outside: how many jobs were handed to the worker and which answers
// arrived, in order. The lambdas below hold references to it, so it has to outlive the tools built
// from it.
struct Aufzeichnung {
    int hintergrund = 0;
    std::vector<start::Antwort> antworten;
};

// Tools without window, dialog or thread. The environment has no variable set, and a job handed to
// the background runs before the call returns. That is why the tests can read the answers right
// after `fuehre_befehl_aus` without waiting or locking.
start::Werkzeuge werkzeuge(Aufzeichnung& a) {
    start::Werkzeuge w;
    w.umgebung = [](const char*) -> std::optional<std::string> { return std::nullopt; };
    // Behaves like a dialog closed without a choice: the callback still runs, with no path.
    w.speicherdialog = [](const dokument::Dialogvorgabe&, std::function<void(std::optional<std::filesystem::path>)> f) {
        f(std::nullopt);
    };
    // Since the job runs inline, this counter is the one trace that a command went through the
    // worker.
    w.hintergrund = [&a](std::function<void()> arbeit) {
        ++a.hintergrund;
        arbeit();
    };
    return w;
}

}  // namespace

TEST(FensterBefehle, NurDieRegistriertenNamenGenau) {
    // The comparison covers the order as well as the names, so adding, renaming or moving a
    // command means changing this list too.
    EXPECT_EQ(start::befehlsnamen(),
              (std::vector<std::string_view>{"rv_dokument_speichern", "rv_update_pruefen", "rv_update_installieren",
                                             "rv_update_stand", "rv_projekt_angenommen", "rv_projekt_abgelehnt",
                                             "rv_bericht_speichern", "rv_bericht_drucken"}));
    // Near misses: other case, a space at either end, a mere prefix, one letter too many, and the
    // empty name. The lookup has to compare the whole name byte for byte; trimming or folding case
    // would let some of these through.
    const std::vector<std::string> fremde = {"RV_UPDATE_STAND", "Rv_update_stand", "rv_update_stand ", " rv_update_stand",
                                             "rv_update", "rv_update_standx", "", "rv_dokument_Speichern"};
    for (const auto& name : fremde) {
        Aufzeichnung a;
        const auto w = werkzeuge(a);
        // `false` means the name is unknown, and then the callback must stay untouched. A known
        // name with bad arguments is different: it returns `true` and delivers an error as its
        // answer, as `ProjektEntscheid` checks.
        EXPECT_FALSE(start::fuehre_befehl_aus(name, nlohmann::json::object(), w,
                                              [&](start::Antwort x) { a.antworten.push_back(std::move(x)); }))
            << name;
        EXPECT_TRUE(a.antworten.empty()) << name;
    }
}

TEST(FensterBefehle, UpdateBefehle) {
    Aufzeichnung a;
    auto w = werkzeuge(a);
    const auto merke = [&](start::Antwort x) { a.antworten.push_back(std::move(x)); };

    // The progress answers at once, without a worker, with both counters.
    updater::GELADEN = 0;
    // The counters are globals of the updater, so the test sets them itself instead of relying on
    // what ran before.
    updater::GESAMT = 0;
    ASSERT_TRUE(start::fuehre_befehl_aus("rv_update_stand", nlohmann::json::object(), w, merke));
    ASSERT_EQ(a.antworten.size(), 1u);
    EXPECT_EQ(a.hintergrund, 0);
    EXPECT_EQ(*a.antworten[0], (nlohmann::json{{"geladen", 0}, {"gesamt", 0}}));
    // Both values exceed 4294967295, the largest 32-bit number. A counter or conversion cut to 32
    // bits would report 705032704 instead of 5000000000.
    updater::GELADEN = 5000000000ull;
    updater::GESAMT = 6000000000ull;
    ASSERT_TRUE(start::fuehre_befehl_aus("rv_update_stand", nlohmann::json::object(), w, merke));
    // Index 1, because the first answer is still in the list.
    EXPECT_EQ(*a.antworten[1], (nlohmann::json{{"geladen", 5000000000ull}, {"gesamt", 6000000000ull}}));
    // Back to zero, because the globals outlive this test and `NachrichtenDerBruecke` expects both
    // counters to be 0 in its answers.
    updater::GELADEN = 0;
    updater::GESAMT = 0;

    // A manifest address where nobody listens: the check fails, and there is nothing to install.
    w.update.adresse = "http://127.0.0.1:1/latest-viewer.json";
    // The texts are compared as beginnings, since the first one ends in a colon and is followed by
    // the cause of the failure.
    const std::vector<std::pair<const char*, std::string>> faelle = {
        {"rv_update_pruefen", "Die Update-Beschreibung konnte nicht geladen werden: "},
        {"rv_update_installieren", std::string(updater::TEXT_KEIN_UPDATE)}};
    for (const auto& [name, text] : faelle) {
        // Only the answers are cleared, so each command can be checked for exactly one.
        // `hintergrund` keeps counting: 0 after the two progress calls, then one for each command
        // here, which gives the 2 below.
        a.antworten.clear();
        ASSERT_TRUE(start::fuehre_befehl_aus(name, nlohmann::json::object(), w, merke));
        ASSERT_EQ(a.antworten.size(), 1u);
        // An `Antwort` that tests false carries an error; only then may `error()` be read.
        ASSERT_FALSE(a.antworten[0]);
        EXPECT_TRUE(a.antworten[0].error().starts_with(text)) << a.antworten[0].error();
    }
    EXPECT_EQ(a.hintergrund, 2) << "blocking commands run off the window's thread";
}

TEST(FensterBefehle, NachrichtenDerBruecke) {
    // The envelope is compared as text, so key order, spacing and the wording of the errors all
    // count.
    struct Fall {
        std::string nachricht;
        std::string huelle;
    };
    // Missing arguments are fine for a command that takes none, while `rv_dokument_speichern`
    // refuses `null`. One general error covers whatever yields no command name: text that isn't
    // JSON, JSON that isn't an object, and a `befehl` that is absent or no string. The last
    // message is an ordinary literal because a raw one would not turn `\xff` into the byte that
    // makes the UTF-8 invalid.
    const std::vector<Fall> faelle = {
        {R"({"befehl":"rv_update_stand","argumente":{}})", R"({"ok":{"geladen":0,"gesamt":0}})"},
        {R"({"befehl":"rv_update_stand"})", R"({"ok":{"geladen":0,"gesamt":0}})"},
        {R"({"befehl":"RV_UPDATE_STAND","argumente":{}})", R"({"fehler":"Unbekannter Befehl: RV_UPDATE_STAND"})"},
        {R"({"befehl":"rv_dokument_speichern","argumente":{"name":"a.pdf"}})",
         R"({"fehler":"Ungültiger Aufruf von rv_dokument_speichern: das Argument „eintrag“ fehlt oder ist kein Text."})"},
        {R"({"befehl":"rv_dokument_speichern","argumente":null})",
         R"({"fehler":"Ungültiger Aufruf von rv_dokument_speichern: Argumente fehlen."})"},
        {"", R"({"fehler":"Ungültiger Befehlsaufruf."})"},
        {"{", R"({"fehler":"Ungültiger Befehlsaufruf."})"},
        {"[]", R"({"fehler":"Ungültiger Befehlsaufruf."})"},
        {R"({"befehl":5})", R"({"fehler":"Ungültiger Befehlsaufruf."})"},
        {R"({"argumente":{}})", R"({"fehler":"Ungültiger Befehlsaufruf."})"},
        {"{\"befehl\":\"rv_\xff\"}", R"({"fehler":"Ungültiger Befehlsaufruf."})"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.nachricht);
        Aufzeichnung a;
        std::vector<std::string> huellen;
        start::bearbeite_nachricht(fall.nachricht, werkzeuge(a), [&](std::string h) { huellen.push_back(std::move(h)); });
        ASSERT_EQ(huellen.size(), 1u) << "every call gets exactly one answer";
        EXPECT_EQ(huellen[0], fall.huelle);
    }
}

// Only the switch enters the automation mode; its settings come from the environment then, and
// a user's start ignores every one of them.
TEST(FensterAutomatisierung, NurDerSchalterSchaltetEin) {
    // Every setting is filled in, so when the mode stays off below, the missing switch is the
    // reason and not a missing value.
    const std::map<std::string, std::string> alle = {
        {"RV_TEST_ZUSTAND", "/t/zustand.json"}, {"RV_TEST_SKRIPT", "/t/s.js"},
        {"RV_TEST_ERGEBNIS", "/t/e.json"},      {"RV_TEST_KONSOLE", "1"},
        {"RV_TEST_SPEICHERN_ORDNER", "/t/ab"},  {"RV_UPDATE_URL", "http://127.0.0.1:9/latest-viewer.json"},
        {"RV_UPDATE_NUR_LADEN", "1"},
    };
    // The returned reader keeps its own copy of the map, so it stays valid when `aus` is given a
    // temporary. An absent name gives `nullopt`, which differs from a name set to the empty
    // string.
    const auto aus = [](const std::map<std::string, std::string>& werte) {
        return [werte](const char* name) -> std::optional<std::string> {
            const auto stelle = werte.find(name);
            if (stelle == werte.end()) return std::nullopt;
            return stelle->second;
        };
    };
    // The switch counts only as a whole argument: the link merely contains its text, and the
    // similar spellings differ by a suffix, a capital or the dashes.
    struct Fall {
        const char* was;
        std::vector<std::string> argumente;
    };
    // Whatever the environment says, without the switch itself there is no mode.
    for (const Fall& fall : std::vector<Fall>{
             {"ohne Argumente", {}},
             {"mit Projekt", {"/p/Kanal.rv3d"}},
             {"Link", {"rovena://oeffnen?url=http%3A%2F%2F127.0.0.1%2F--automatisierung"}},
             {"ähnliche Schalter", {"--automatisierung=1", "--Automatisierung", "-automatisierung", "automatisierung"}},
         }) {
        SCOPED_TRACE(fall.was);
        EXPECT_FALSE(start::lies_automatisierung(fall.argumente, aus(alle)));
    }

    // The switch stands after a project here, so it need not come first.
    const auto a = start::lies_automatisierung({"/p/Kanal.rv3d", "--automatisierung"}, aus(alle));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->fenster.zustand, "/t/zustand.json");
    EXPECT_EQ(a->fenster.skript, "/t/s.js");
    EXPECT_EQ(a->fenster.ergebnis, "/t/e.json");
    EXPECT_TRUE(a->fenster.konsole);
    EXPECT_EQ(a->speicherordner, std::filesystem::path("/t/ab"));
    EXPECT_EQ(a->update.adresse, "http://127.0.0.1:9/latest-viewer.json");
    EXPECT_TRUE(a->update.nur_laden);
    EXPECT_EQ(a->update.paketordner, std::filesystem::path("/t/ab")) << "a package's update download goes there too";

    // The mode alone switches no report on; a script without its result file is not run.
    const auto leer = start::lies_automatisierung({"--automatisierung"}, aus({{"RV_TEST_SKRIPT", "/t/s.js"}}));
    ASSERT_TRUE(leer);
    EXPECT_EQ(leer->fenster.zustand, "");
    EXPECT_EQ(leer->fenster.skript, "");
    EXPECT_FALSE(leer->fenster.konsole);
    // No value at all, unlike the empty path in the next case. Code that uses the folder has to
    // ask whether it is set, not whether it is empty.
    EXPECT_FALSE(leer->speicherordner);
    EXPECT_FALSE(leer->update.adresse);
    EXPECT_FALSE(leer->update.nur_laden);

    // An empty folder is still a folder: reports are saved without the dialog.
    const auto ordner = start::lies_automatisierung({"--automatisierung"}, aus({{"RV_TEST_SPEICHERN_ORDNER", ""}}));
    ASSERT_TRUE(ordner);
    EXPECT_EQ(ordner->speicherordner, std::filesystem::path());
}

// The window's command line: its one option, projects and links; after "--" a project that
// begins with "-" reaches the window as a path; anything else that looks like an option is
// refused before a window is started or a running one is asked.
TEST(FensterBefehle, Aufruf) {
    struct Fall {
        std::vector<std::string> argumente;
        std::vector<std::string> ergebnis;
    };
    // A lone "-" passes unchanged. "--" is dropped, and after it a leading "-" gets "./" in front:
    // "-x.rv3d" becomes "./-x.rv3d", while "c.rv3d" stays as it is. "--automatisierung" becomes a
    // path too, so it no longer equals the switch.
    for (const auto& fall : std::vector<Fall>{
             {{}, {}},
             {{"/p/Kanal.rv3d"}, {"/p/Kanal.rv3d"}},
             {{"--automatisierung", "a.rv3d", "rovena://oeffnen?url=x"}, {"--automatisierung", "a.rv3d", "rovena://oeffnen?url=x"}},
             {{"-", "b.rv3d"}, {"-", "b.rv3d"}},
             {{"--", "-x.rv3d", "--automatisierung", "c.rv3d"}, {"./-x.rv3d", "./--automatisierung", "c.rv3d"}},
         }) {
        const auto ergebnis = start::lies_aufruf(fall.argumente);
        ASSERT_TRUE(ergebnis) << ergebnis.error();
        EXPECT_EQ(*ergebnis, fall.ergebnis);
    }
    // An option is refused after a project as well, and the switch with a value attached counts as
    // unknown. The error names the offending argument in full.
    for (const auto& [argumente, fehler] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--gibts-nicht"}, "Unbekannte Option: --gibts-nicht"},
             {{"a.rv3d", "-v"}, "Unbekannte Option: -v"},
             {{"--automatisierung=1"}, "Unbekannte Option: --automatisierung=1"},
             {{"--gapplication-service"}, "Unbekannte Option: --gapplication-service"},
         }) {
        EXPECT_EQ(start::lies_aufruf(argumente).error(), fehler);
    }
}

// The page's answer about an open names it by the index's number; anything else is refused with
// a German text, and an answer about an open the host does not show changes nothing.
TEST(FensterBefehle, ProjektEntscheid) {
    // A missing key, a negative number, a string, a fraction, `null` and an array instead of an
    // object all end in the same text, for both commands.
    const std::vector<nlohmann::json> falsch = {nlohmann::json::object(), {{"oeffnung", -1}}, {{"oeffnung", "3"}},
                                                {{"oeffnung", 1.5}}, {{"oeffnung", nullptr}}, nlohmann::json::array()};
    for (const std::string name : {"rv_projekt_angenommen", "rv_projekt_abgelehnt"}) {
        for (const auto& argumente : falsch) {
            Aufzeichnung a;
            int zurueck = 0;
            auto w = werkzeuge(a);
            // Counts the calls of the hook that follows a rejection; a malformed call must not
            // reach it.
            w.nach_ablehnung = [&](const lesedienst::Rueckfall&) { ++zurueck; };
            ASSERT_TRUE(start::fuehre_befehl_aus(name, argumente, w, [&](start::Antwort x) { a.antworten.push_back(x); }));
            ASSERT_EQ(a.antworten.size(), 1u);
            ASSERT_FALSE(a.antworten[0]) << name << argumente;
            EXPECT_EQ(a.antworten[0].error(), "Ungültiger Aufruf von " + name +
                                                  ": das Argument „oeffnung“ fehlt oder ist keine Zahl.");
            EXPECT_EQ(zurueck, 0);
        }
    }
    // Now a well-formed number, but no open was started in this test, so 7 names none.
    Aufzeichnung a;
    int zurueck = 0;
    auto w = werkzeuge(a);
    w.nach_ablehnung = [&](const lesedienst::Rueckfall&) { ++zurueck; };
    ASSERT_TRUE(start::fuehre_befehl_aus("rv_projekt_abgelehnt", nlohmann::json::object({{"oeffnung", 7}}), w,
                                         [&](start::Antwort x) { a.antworten.push_back(x); }));
    ASSERT_EQ(a.antworten.size(), 1u);
    ASSERT_TRUE(a.antworten[0]);
    // A successful answer with the value `false`, not an error: the call was valid but had no
    // effect, and the hook stays uncalled.
    EXPECT_EQ(*a.antworten[0], false);
    EXPECT_EQ(zurueck, 0);
}
