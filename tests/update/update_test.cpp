// Updates: version order, the release manifest, minisign signatures made by the real CLI, and
// the commands against a local HTTP server with real packages. Every failure must leave the
// installed application folder exactly as it was, with nothing of the package beside it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "update/eingebaut.hpp"
#include "update/freigabe.hpp"
#include "update/minisign.hpp"
#include "update/paketverwaltung.hpp"
#include "update/updater.hpp"
#include "update/version.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// mkdtemp replaces the six X in place, so muster holds the real, unique path afterwards. The
// folder is created with access for the owner only, which matters to the test that switches to
// another user. Nothing removes it automatically: the caller has to call remove_all.
fs::path neuer_ordner() {
    std::string muster = (fs::temp_directory_path() / "rv-update-XXXXXX").string();
    if (::mkdtemp(muster.data()) == nullptr) throw std::runtime_error("mkdtemp");
    return muster;
}

// Reads in binary and as a whole. A file that is missing or cannot be opened gives an empty
// string, not an error, so comparing two results of lies() alone does not prove that either file
// exists.
std::string lies(const fs::path& pfad) {
    std::ifstream datei(pfad, std::ios::binary);
    std::stringstream inhalt;
    inhalt << datei.rdbuf();
    return inhalt.str();
}

// Missing parent folders are created on the way. The stream is a temporary that ends with its
// statement, so the content is flushed and the file closed before the permissions change. Setting
// them explicitly makes the mode independent of the umask, which abbild() relies on. If the file
// could not be created, fs::permissions throws.
void schreibe(const fs::path& pfad, const std::string& inhalt, fs::perms rechte = fs::perms(0644)) {
    fs::create_directories(pfad.parent_path());
    std::ofstream(pfad, std::ios::binary | std::ios::trunc) << inhalt;
    fs::permissions(pfad, rechte);
}

// Quotes one argument for the shell that std::system starts. Inside single quotes the shell
// interprets nothing, so only the quote itself needs care: it closes the string, adds an escaped
// quote and opens it again. For example a'b becomes 'a'\''b'.
std::string in_hochkomma(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A nonzero status throws, so a missing tool or a failed signing ends the test at once instead of
// letting it continue with an empty signature or package. The text goes through a shell, so
// callers pass paths and JSON through in_hochkomma first.
void fuehre_aus(const std::string& befehl) {
    if (std::system(befehl.c_str()) != 0) throw std::runtime_error("gescheitert: " + befehl);
}

// A .minisig made by the real minisign CLI.
std::string signiere(const fs::path& datei, const fs::path& schluessel, bool alt = false,
                     const std::string& kommentar = "rovena-viewer test") {
    // The signature file stays beside the signed file, so datei has to be in a writable folder
    // outside the installation that erwarte_unveraendert() inspects. The flag -l asks for the
    // legacy form, and -t sets the trusted comment, which is covered by a signature of its own.
    const fs::path sig = datei.string() + ".minisig";
    fuehre_aus("minisign -S -q" + std::string(alt ? " -l" : "") + " -s " + in_hochkomma(schluessel) + " -m " +
               in_hochkomma(datei) + " -x " + in_hochkomma(sig) + " -t " + in_hochkomma(kommentar) + " >/dev/null");
    return lies(sig);
}

const fs::path TESTSCHLUESSEL = RV_TESTSCHLUESSEL;

// A second key pair, the one an attacker would sign with.
const fs::path& fremder_schluessel() {
    // A function-local static, so the pair is generated once per process, on first use, and later
    // calls return the same path. The option -W creates the secret key without a password, so
    // signing with it does not stop at a prompt.
    static const fs::path pfad = [] {
        const fs::path ordner = neuer_ordner();
        fuehre_aus("minisign -G -W -p " + in_hochkomma(ordner / "fremd.pub") + " -s " +
                   in_hochkomma(ordner / "fremd.key") + " >/dev/null");
        return ordner / "fremd.key";
    }();
    return pfad;
}

// The text takes the detour through a file so that its line breaks reach the tool unchanged. The
// option -w0 switches off line wrapping; the result is one line without a newline at its end, so
// it can be compared directly with the built-in key.
std::string base64_von(const std::string& text) {
    const fs::path ordner = neuer_ordner();
    schreibe(ordner / "t", text);
    fuehre_aus("base64 -w0 " + in_hochkomma(ordner / "t") + " > " + in_hochkomma(ordner / "b"));
    const std::string b = lies(ordner / "b");
    fs::remove_all(ordner);
    return b;
}

// Everything about a tree that an installation could change: types, permissions, contents,
// link targets.
std::map<std::string, std::string> abbild(const fs::path& ordner) {
    // Maps each relative path to a description of the entry, so two trees compare with one == and
    // a failure shows the path. Added and missing entries show up as keys. Modification times are
    // not part of it, so a file rewritten with equal content and mode counts as unchanged.
    std::map<std::string, std::string> bild;
    for (const auto& e : fs::recursive_directory_iterator(ordner)) {
        const auto rel = e.path().lexically_relative(ordner).string();
        // symlink_status describes the link itself. With status a link would look like its target,
        // and replacing a link by a copy of the file would go unnoticed. The recursive iterator
        // does not descend into linked folders by default either.
        const auto status = fs::symlink_status(e.path());
        std::ostringstream beschreibung;
        beschreibung << static_cast<int>(status.type()) << " " << std::oct << static_cast<unsigned>(status.permissions())
                     << " ";
        if (fs::is_symlink(status)) {
            beschreibung << fs::read_symlink(e.path()).string();
        } else if (fs::is_regular_file(status)) {
            beschreibung << lies(e.path());
        }
        bild[rel] = beschreibung.str();
    }
    // The iterator does not yield the root itself, so its permissions get the key ".", which no
    // relative path of an entry can take. Tests that compare two different folders erase this key
    // first.
    bild["."] = std::to_string(static_cast<unsigned>(fs::status(ordner).permissions()));
    return bild;
}

// A directory iterator has no defined order, hence the sort before callers compare with a fixed
// list. Names that begin with a dot are included, so a hidden partial download counts as a
// leftover too.
std::vector<std::string> namen_in(const fs::path& ordner) {
    std::vector<std::string> namen;
    for (const auto& e : fs::directory_iterator(ordner)) namen.push_back(e.path().filename().string());
    std::sort(namen.begin(), namen.end());
    return namen;
}

// The release host on loopback: the manifest and packages, with the faults a real server or
// line has.
class Server {
public:
    // normal announces the length and delivers all of it, ohne_laenge sends chunks without a
    // Content-Length, and abgeschnitten announces the full length but stops at half.
    enum class Art { normal, ohne_laenge, abgeschnitten };

    // The handlers run on the HTTP server's threads and read manifest, pakete and art through
    // this, without a lock. Tests therefore change these members only between commands, while no
    // request is being answered.
    Server() {
        http_.Get("/latest-viewer.json", [this](const httplib::Request&, httplib::Response& antwort) {
            ++manifest_abrufe;
            antwort.set_content(manifest, "application/json");
        });
        // The bracketed part of the pattern is the package's key in pakete: /pakete/gut.tar.gz
        // looks up gut.tar.gz. An unknown key gives 404, which a test provokes by emptying the
        // map.
        http_.Get(R"(/pakete/(.+))", [this](const httplib::Request& anfrage, httplib::Response& antwort) {
            const auto it = pakete.find(anfrage.matches[1]);
            if (it == pakete.end()) {
                antwort.status = 404;
                return;
            }
            // The content providers are called after this handler has returned, so each holds a
            // share of its own copy. A reference into pakete could dangle once a test changes the
            // map.
            const auto inhalt = std::make_shared<std::string>(it->second);
            if (art == Art::ohne_laenge) {
                // Each call sends at most 65536 bytes from offset on, and done() ends the chunked
                // body. For 150000 bytes the calls send 65536, 65536 and 18928. The client learns
                // no total in advance, which is why the progress is expected to report gesamt 0
                // for this kind.
                antwort.set_chunked_content_provider("application/octet-stream",
                                                     [inhalt](std::size_t offset, httplib::DataSink& senke) {
                                                         const auto n = std::min<std::size_t>(65536, inhalt->size() - offset);
                                                         senke.write(inhalt->data() + offset, n);
                                                         if (offset + n == inhalt->size()) senke.done();
                                                         return true;
                                                     });
                return;
            }
            // Announces the whole length; a cut line delivers only half of it and ends.
            const bool abschneiden = art == Art::abgeschnitten;
            antwort.set_content_provider(inhalt->size(), "application/octet-stream",
                                         [inhalt, abschneiden](std::size_t offset, std::size_t laenge,
                                                               httplib::DataSink& senke) {
                                             // With 1000 bytes and a cut line, the header
                                             // announces 1000 and ende is 500. Once offset reaches
                                             // 500, returning false makes the library drop the
                                             // connection, so the client sees a body shorter than
                                             // announced. For a whole delivery, the library stops
                                             // asking at the full length and the false is not
                                             // reached.
                                             const std::size_t ende = abschneiden ? inhalt->size() / 2 : inhalt->size();
                                             if (offset >= ende) return false;
                                             senke.write(inhalt->data() + offset,
                                                         std::min<std::size_t>({laenge, 65536, ende - offset}));
                                             return true;
                                         });
        });
        // Binding comes before the thread starts, so the free port the system chose is known when
        // the constructor returns, and adresse() can be used at once. Letting the thread bind
        // would leave port_ at 0 for a moment.
        port_ = http_.bind_to_any_port("127.0.0.1");
        faden_ = std::thread([this] { http_.listen_after_bind(); });
    }
    // stop() makes listen_after_bind return, and only then can join finish. Without the join,
    // destroying the running std::thread would terminate the process.
    ~Server() {
        http_.stop();
        faden_.join();
    }

    std::string adresse(const std::string& pfad) const { return "http://127.0.0.1:" + std::to_string(port_) + pfad; }

    std::string manifest;
    std::map<std::string, std::string> pakete;
    Art art = Art::normal;
    // Incremented on the server's threads and read by the test, hence atomic. It counts requests
    // for the manifest, not for packages.
    std::atomic<int> manifest_abrufe{0};

private:
    httplib::Server http_;
    int port_ = 0;
    std::thread faden_;
};

// Has to be above the installed version, since the tests use it wherever an update must be
// offered.
std::string neuere_version() { return "99.0.0"; }

// An installed application folder, a local release server, and packages for it.
class UpdateTest : public ::testing::Test {
protected:
    // Every test gets its own tree, server and counters, because gtest creates a new fixture
    // object for each. What lives outside the fixture is not renewed: the pending update and the
    // progress values belong to the process.
    void SetUp() override {
        ordner = neuer_ordner();
        // The folder lib holds nothing but the application folder. That lets
        // erwarte_unveraendert() recognise any extra name there, such as an unpacked or renamed
        // folder, as a leftover of the update.
        anwendung = ordner / "praefix" / "lib" / "rovena-viewer";
        schreibe(anwendung / "rovena-viewer", "#!/bin/sh\necho alt\n", fs::perms(0755));
        schreibe(anwendung / "ANWENDUNGSORDNER", "Anwendungsordner\n");
        schreibe(anwendung / "daten" / "seite.txt", "alte Seite\n");
        // create_directories leaves the mode to the umask. It is fixed here because the
        // installation test later expects exactly 0755, and it has to come before the snapshot,
        // which records it under ".".
        fs::permissions(anwendung, fs::perms(0755));
        vorher = abbild(anwendung);
        downloads = ordner / "Downloads";
        fs::create_directories(downloads);
        test = {server.adresse("/latest-viewer.json"), false, {}};
        // The progress counters are shared by the whole process. Without the reset, a test could
        // see the values of a download that an earlier test made.
        updater::GELADEN = 0;
        updater::GESAMT = 0;
    }

    // One test takes the write permission from the parent folder. Without giving it back, an
    // ordinary user could not delete the entries in it and remove_all would throw. TearDown also
    // runs after a failed ASSERT, so the folder goes in that case too.
    void TearDown() override {
        fs::permissions(anwendung.parent_path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(ordner);
    }

    // The new version's folder: another program, a changed and a new file.
    fs::path neuer_baum() {
        const fs::path baum = ordner / "neu" / "rovena-viewer";
        // Lets the function be called repeatedly in one test: create_symlink below fails if the
        // link already exists.
        fs::remove_all(baum);
        schreibe(baum / "rovena-viewer", "#!/bin/sh\necho neu\n", fs::perms(0755));
        schreibe(baum / "ANWENDUNGSORDNER", "Anwendungsordner\n");
        schreibe(baum / "daten" / "seite.txt", "neue Seite\n");
        schreibe(baum / "daten" / "neu.txt", std::string(300000, 'n'));
        // The target is relative to the link's own folder and stays inside the tree, so this is
        // the kind of link a package may contain. Comparing with abbild() then shows that it
        // arrives as a link and not as a copy.
        fs::create_symlink("daten/seite.txt", baum / "verweis");
        return baum;
    }

    // Publishes a package file under /pakete/NAME, signed by `schluessel`, and offers it.
    std::string biete_an(const fs::path& paket, const fs::path& schluessel = TESTSCHLUESSEL, bool alt = false) {
        // Signing, serving and offering belong together: the signature in the manifest fits
        // exactly the bytes that are read into pakete here. Replacing the file afterwards has no
        // effect until it is offered again. The update becomes pending only with the next
        // rv_update_pruefen. The signature is returned so that a test can falsify it and put it
        // back into the manifest.
        const std::string signatur = signiere(paket, schluessel, alt);
        server.pakete[paket.filename().string()] = lies(paket);
        server.manifest = json{{"version", neuere_version()},
                               {"platforms",
                                {{std::string(updater::plattform()) + "-" + std::string(updater::PAKETART),
                                  {{"url", server.adresse("/pakete/" + paket.filename().string())},
                                   {"signature", signatur}}}}}}
                              .dump();
        return signatur;
    }

    // The archive is written to the test's own folder, outside the installation. RV_PAKET_PY has
    // to be a string literal, because it is joined with its neighbours when compiling.
    fs::path packe(const fs::path& baum, const std::string& name = "paket.tar.gz") {
        const fs::path paket = ordner / name;
        fuehre_aus("python3 " RV_PAKET_PY " " + in_hochkomma(paket) + " " + in_hochkomma(baum));
        return paket;
    }

    // Describes the archive entry by entry instead of packing a folder, so it can contain entries
    // that no folder on disk could provide, such as ../ paths or absolute names. Calls with the
    // default name write to the same file; biete_an therefore has to follow before the next call.
    fs::path packe_glieder(const json& glieder, const std::string& name = "boese.tar.gz") {
        const fs::path paket = ordner / name;
        fuehre_aus("python3 " RV_PAKET_PY " " + in_hochkomma(paket) + " --glieder " + in_hochkomma(glieder.dump()));
        return paket;
    }

    // Installs what the last successful check left pending, so rv_update_pruefen has to run first.
    // The target is the test's folder, not the folder of the running program, and the restart is
    // replaced by a counter that reports success. nur_laden is read at the moment of the call, so
    // a test can still change it after the check.
    std::expected<json, std::string> installiere() {
        updater::Installationsziel ziel{updater::Anwendung{anwendung, "rovena-viewer"},
                                        [this] {
                                            ++neustarts;
                                            return std::expected<void, std::string>();
                                        },
                                        test.nur_laden, downloads};
        return updater::installiere_ausstehendes(ziel);
    }

    // Compares content, surroundings and restart together: an update that restores the folder but
    // leaves a temporary one beside it fails here as well. It presumes that no installation has
    // succeeded earlier in the same test, since neustarts is not reset.
    void erwarte_unveraendert() {
        EXPECT_EQ(abbild(anwendung), vorher) << "the installed application changed";
        EXPECT_EQ(namen_in(anwendung.parent_path()), std::vector<std::string>{"rovena-viewer"})
            << "something of the package was left beside the installation";
        EXPECT_EQ(neustarts, 0);
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    // SetUp can already ask it for its address.
    Server server;
    fs::path ordner;
    fs::path anwendung;
    std::map<std::string, std::string> vorher;
    fs::path downloads;  // where a package install's update goes
    int neustarts = 0;
    updater::Testbetrieb test;  // the test automation's local server
};

}  // namespace

// Among the traps in the chain: 0.9.0 is below 0.10.0 and beta.2 below beta.11, which comparing as
// text would reverse. A purely numeric identifier ranks below a name, and a prerelease below its
// release. The last entry begins with 2 to the power of 64, one more than an unsigned 64-bit
// integer holds, so a parser that converts to such a type would overflow.
TEST(Version, OrdnungWieSemver) {
    // Each is lower than the next (the chain of semver.org, and numbers compared as numbers).
    const std::vector<std::string> kette = {
        "0.9.0",         "0.10.0",       "0.18.0",        "0.18.1-0",     "0.18.1-alpha", "0.18.1-alpha.1",
        "0.18.1-alpha.beta", "0.18.1-beta", "0.18.1-beta.2", "0.18.1-beta.11", "0.18.1-rc.1", "0.18.1",
        "1.0.0",         "1.0.10",       "18446744073709551616.0.0"};
    // Compares neighbours only, 14 pairs for 15 versions, but in both directions and with itself,
    // so a comparison that gives the same sign for swapped arguments is noticed.
    for (std::size_t i = 0; i + 1 < kette.size(); ++i) {
        SCOPED_TRACE(kette[i] + " < " + kette[i + 1]);
        const auto a = updater::lies_version(kette[i]);
        const auto b = updater::lies_version(kette[i + 1]);
        ASSERT_TRUE(a && b);
        EXPECT_LT(updater::vergleiche(*a, *b), 0);
        EXPECT_GT(updater::vergleiche(*b, *a), 0);
        EXPECT_EQ(updater::vergleiche(*a, *a), 0);
    }
    // Build metadata plays no part.
    EXPECT_EQ(updater::vergleiche(*updater::lies_version("1.0.0+a.1"), *updater::lies_version("1.0.0+b")), 0);
    EXPECT_EQ(updater::vergleiche(*updater::lies_version("1.0.0-rc.1+x"), *updater::lies_version("1.0.0-rc.1")), 0);

    // Covers a wrong number of parts, leading zeros in numbers (01 also in a prerelease), empty
    // identifiers after - or + or between dots, a non-ASCII letter, and surrounding text such as a
    // v or a blank.
    for (const char* falsch : {"1.0", "1.0.0.0", "01.0.0", "1.0.0-01", "v1.0.0", "1.0.0-", "1.0.0+", "1.0.0-a..b",
                               "1.0.0-ä", "", " 1.0.0", "1.-1.0"}) {
        EXPECT_FALSE(updater::lies_version(falsch)) << falsch;
    }
}

TEST(Freigabe, VersionenFelderUndPlattformen) {
    const std::string mit_art = std::string(updater::plattform()) + "-" + std::string(updater::PAKETART);
    const std::string ohne_art(updater::plattform());
    // A case has one of three outcomes: an offer, null because nothing newer exists, or an error.
    // If fehler is set, angebot is ignored.
    struct Fall {
        const char* was;
        std::string manifest;  // "@A": the platform key with the kind, "@P" without
        std::optional<updater::Angebot> angebot;  // nothing: null expected
        std::string fehler = {};                  // not empty: an error containing this
    };
    // The case with another build carries neither url nor signature and still gives null: the
    // version is decided before those fields are required. With a platforms table, the key with
    // the package kind comes before the bare platform, and a matching entry there comes before the
    // address at the top level.
    const std::vector<Fall> faelle = {
        {"gleiche Version", R"({"version": "1.2.3", "url": "u", "signature": "s"})", std::nullopt},
        {"ältere Version", R"({"version": "1.2.2", "url": "u", "signature": "s"})", std::nullopt},
        {"Vorabversion der installierten", R"({"version": "1.2.3-rc.1", "url": "u", "signature": "s"})", std::nullopt},
        {"gleiche Version anderer Build", R"({"version": "1.2.3+neu"})", std::nullopt},
        {"neuere Vorabversion, ohne Notizen und Datum", R"({"version": "1.2.4-beta.2", "url": "u", "signature": "s"})",
         updater::Angebot{"1.2.4-beta.2", "1.2.3", "", "", "u", "s"}},
        {"Notizen und Datum",
         R"({"version": "2.0.0", "notes": "Neu:\n- Haltungen", "pub_date": "2026-03-01T23:30:00+01:00",
             "url": "u", "signature": "s"})",
         updater::Angebot{"2.0.0", "1.2.3", "Neu:\n- Haltungen", "2026-03-01", "u", "s"}},
        {"null als Notizen", R"({"version": "2.0.0", "notes": null, "url": "u", "signature": "s"})",
         updater::Angebot{"2.0.0", "1.2.3", "", "", "u", "s"}},
        {"Plattform mit Art vor Plattform",
         R"({"version": "2.0.0", "platforms": {"@P": {"url": "ohne", "signature": "s1"},
                                               "@A": {"url": "mit", "signature": "s2"}}})",
         updater::Angebot{"2.0.0", "1.2.3", "", "", "mit", "s2"}},
        {"nur Plattform",
         R"({"version": "2.0.0", "url": "oben", "signature": "s0",
             "platforms": {"darwin-aarch64": {"url": "mac", "signature": "s"}, "@P": {"url": "ohne", "signature": "s1"}}})",
         updater::Angebot{"2.0.0", "1.2.3", "", "", "ohne", "s1"}},
        {"keine passende Plattform",
         R"({"version": "2.0.0", "platforms": {"windows-x86_64": {"url": "u", "signature": "s"}}})", std::nullopt,
         "kein Paket für " + mit_art},
        {"Signatur fehlt", R"({"version": "2.0.0", "url": "u"})", std::nullopt, "„signature“ fehlt"},
        {"Version fehlt", R"({"url": "u", "signature": "s"})", std::nullopt, "„version“ fehlt"},
        {"Version keine semver", R"({"version": "2.0", "url": "u", "signature": "s"})", std::nullopt,
         "„2.0“ ist keine Versionsnummer"},
        {"Datum ungültig", R"({"version": "2.0.0", "pub_date": "1. März", "url": "u", "signature": "s"})", std::nullopt,
         "RFC 3339"},
        {"Datum ohne Zeit", R"({"version": "2.0.0", "pub_date": "2026-03-01", "url": "u", "signature": "s"})",
         std::nullopt, "RFC 3339"},
        {"kein Objekt", "[1]", std::nullopt, "kein JSON-Objekt"},
        {"kein JSON", "{", std::nullopt, "kein JSON-Objekt"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.was);
        std::string manifest = fall.manifest;
        for (const auto& [marke, wert] : {std::pair{std::string("@A"), mit_art}, std::pair{std::string("@P"), ohne_art}}) {
            // Replaces the first occurrence of each two-character marker, which suffices because
            // no manifest here contains a marker twice. The real keys depend on the platform the
            // test is built for and cannot stand in the raw strings.
            if (const auto stelle = manifest.find(marke); stelle != std::string::npos) manifest.replace(stelle, 2, wert);
        }
        // The result is nested: the outer level says whether the manifest was valid, the inner one
        // whether there is something newer. Valid but not newer is therefore a success with an
        // empty inner value, not an error.
        const auto ergebnis = updater::lies_freigabe(manifest, "1.2.3", ohne_art, updater::PAKETART);
        if (!fall.fehler.empty()) {
            ASSERT_FALSE(ergebnis);
            EXPECT_TRUE(ergebnis.error().starts_with("Die Update-Beschreibung ist ungültig: ")) << ergebnis.error();
            EXPECT_NE(ergebnis.error().find(fall.fehler), std::string::npos) << ergebnis.error();
            continue;
        }
        ASSERT_TRUE(ergebnis) << ergebnis.error();
        ASSERT_EQ(ergebnis->has_value(), fall.angebot.has_value());
        if (!fall.angebot) continue;
        const auto& a = **ergebnis;
        const auto& e = *fall.angebot;
        // The ties compare all six fields at once without copying the strings.
        EXPECT_EQ(std::tie(a.version, a.aktuell, a.notizen, a.datum, a.url, a.signatur),
                  std::tie(e.version, e.aktuell, e.notizen, e.datum, e.url, e.signatur));
    }
}

TEST(Minisign, EchteSignaturenBeiderFormen) {
    const fs::path ordner = neuer_ordner();
    const fs::path datei = ordner / "paket.bin";
    // 3145733 bytes are not a multiple of the 70001 used below: there are 44 full pieces and a
    // last one of 65689. The content is computed from the index, so each run signs the same bytes
    // and a failure can be repeated.
    std::string inhalt(3 * 1024 * 1024 + 5, '\0');
    for (std::size_t i = 0; i < inhalt.size(); ++i) inhalt[i] = static_cast<char>((i * 2654435761u) >> 13);
    schreibe(datei, inhalt);
    const auto schluessel = updater::lies_schluessel(updater::EINGEBAUTER_SCHLUESSEL);
    ASSERT_TRUE(schluessel) << schluessel.error();

    // Feeds the content in uneven pieces, as a download delivers it.
    const auto pruefe = [&](const std::string& signaturtext, const std::string& daten) -> std::expected<void, std::string> {
        auto signatur = updater::lies_signatur(signaturtext);
        if (!signatur) return std::unexpected(signatur.error());
        updater::Pruefer pruefer(*signatur, *schluessel);
        for (std::size_t i = 0; i < daten.size(); i += 70001) {
            pruefer.nimm({daten.data() + i, std::min<std::size_t>(70001, daten.size() - i)});
        }
        const fs::path kopie = ordner / "kopie";
        schreibe(kopie, daten);
        // The final check takes an open descriptor of the complete file in addition to the pieces
        // fed before. A legacy signature covers the content itself, while a pre-hashed one covers
        // only its hash.
        const int fd = ::open(kopie.c_str(), O_RDONLY);
        auto ok = pruefer.pruefe(fd);
        ::close(fd);
        return ok;
    };

    for (const bool alt : {false, true}) {
        SCOPED_TRACE(alt ? "legacy" : "pre-hashed");
        const std::string sig = signiere(datei, TESTSCHLUESSEL, alt, "timestamp:1\tfile:paket.bin");
        const std::string fremd = signiere(datei, fremder_schluessel(), alt);
        std::string verfaelscht = sig;
        // The replacement has the same 11 characters in length, so the file keeps its form and
        // remains readable. Only the signature over the trusted comment can reveal the change,
        // while the one over the content still matches.
        verfaelscht.replace(verfaelscht.find("timestamp:1"), 11, "timestamp:2");
        std::string anders = inhalt;
        // Flips a single bit in the middle; the length stays the same, so a check of the size
        // alone would not notice. The shortened copy below is the opposite case, with correct
        // bytes but one missing at the end.
        anders[inhalt.size() / 2] ^= 1;

        EXPECT_TRUE(pruefe(sig, inhalt));
        EXPECT_TRUE(pruefe(base64_von(sig), inhalt)) << "the form release manifests usually carry";
        EXPECT_EQ(pruefe(sig, anders).error(), "die Signatur passt nicht zum Paket");
        EXPECT_EQ(pruefe(sig, inhalt.substr(0, inhalt.size() - 1)).error(), "die Signatur passt nicht zum Paket");
        EXPECT_TRUE(pruefe(fremd, inhalt).error().starts_with("die Signatur stammt von einem anderen Schlüssel"));
        EXPECT_EQ(pruefe(verfaelscht, inhalt).error(), "der vertrauenswürdige Kommentar der Signatur ist verfälscht");
    }
    // The last entry is valid base64 and decodes to four lines, as many as a signature file has.
    // Only the content of the lines is wrong, so decoding and counting alone must not be enough.
    for (const std::string& kaputt : std::vector<std::string>{"", "untrusted comment: x\nRWQ\n", "kein base64 !", base64_von("a\nb\nc\nd\n")}) {
        EXPECT_EQ(updater::lies_signatur(kaputt).error(), "die Signatur ist nicht lesbar") << kaputt;
    }
    fs::remove_all(ordner);
}

TEST(Minisign, SchluesselAlsBuildEinstellung) {
    // Expects the public half beside the test's secret key. The comparisons below tie the key
    // built into the program to that file: exchanging one without the other fails here, and not
    // only in the installation tests.
    const std::string pub = lies(TESTSCHLUESSEL.parent_path() / "rovena.pub");
    EXPECT_EQ(updater::EINGEBAUTER_SCHLUESSEL.size(), 152u);
    EXPECT_EQ(base64_von(pub), updater::EINGEBAUTER_SCHLUESSEL);
    const auto aus_build = updater::lies_schluessel(updater::EINGEBAUTER_SCHLUESSEL);
    // Takes the 56 characters after the comment line. They stand for 42 bytes: two for the
    // algorithm, eight for the key id and 32 for the key. lies_schluessel therefore accepts both
    // the bare key line and the base64 of the whole file.
    const auto aus_zeile = updater::lies_schluessel(pub.substr(pub.find('\n') + 1, 56));
    ASSERT_TRUE(aus_build && aus_zeile);
    EXPECT_EQ(aus_build->oeffentlich, aus_zeile->oeffentlich);
    EXPECT_EQ(pub.substr(0, pub.find('\n')), "untrusted comment: minisign public key " + updater::id_text(aus_build->id))
        << "the id as minisign prints it";
    struct Fall {
        updater::SchluesselId id;
        std::string text;
    };
    // The id is printed as a number whose lowest byte comes first in memory, in capital hex digits
    // without leading zeros. The first row, read from its end, is 06 F3 F8 02 DB CB 9A 0E, and
    // dropping the leading 0 leaves the 15 digits 6F3F802DBCB9A0E.
    for (const auto& [id, text] : std::vector<Fall>{{{0x0E, 0x9A, 0xCB, 0xDB, 0x02, 0xF8, 0xF3, 0x06}, "6F3F802DBCB9A0E"},
                                                     {{0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0xF1}, "F123456789ABCDEF"},
                                                     {{0x01, 0, 0, 0, 0, 0, 0, 0}, "1"},
                                                     {{}, "0"}}) {
        EXPECT_EQ(updater::id_text(id), text);
    }
    // One entry has the right length of 152 characters but not the content of a key file, so the
    // length alone does not make a key acceptable.
    for (const std::string& kaputt : std::vector<std::string>{"", "RWQ", std::string(152, 'A'), base64_von("nur eine Zeile\n")}) {
        EXPECT_FALSE(updater::lies_schluessel(kaputt)) << kaputt;
    }
}

TEST(Freigabe, DebianPaketNurAusSeinemEintrag) {
    const std::string plattform(updater::plattform());
    const std::string deb = plattform + "-deb";
    const std::string tar = plattform + "-" + std::string(updater::PAKETART);
    struct Fall {
        const char* was;
        json manifest;
        std::string url;  // "": refused
    };
    // The url only names the entry it stands in, so the url in the answer shows directly which
    // entry was chosen.
    const json eintrag_deb = {{"url", "deb"}, {"signature", "s"}};
    const json eintrag_tar = {{"url", "tar"}, {"signature", "s"}};
    const std::vector<Fall> faelle = {
        {"Debian-Eintrag neben dem Archiv", {{"version", "2.0.0"}, {"platforms", {{tar, eintrag_tar}, {deb, eintrag_deb}}}}, "deb"},
        {"nur das Archiv", {{"version", "2.0.0"}, {"platforms", {{tar, eintrag_tar}}}}, ""},
        {"nur die Plattform", {{"version", "2.0.0"}, {"platforms", {{plattform, eintrag_tar}}}}, ""},
        {"Adresse oben", {{"version", "2.0.0"}, {"url", "oben"}, {"signature", "s"}}, ""},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.was);
        // The last argument makes the lookup strict: only the key ending in -deb counts. The usual
        // fallback to the bare platform or the top-level address would hand the folder's archive
        // to an installation that needs a Debian package, so those cases have to be errors.
        const auto ergebnis = updater::lies_freigabe(fall.manifest.dump(), "1.2.3", plattform, updater::DEBIAN_ART, true);
        if (fall.url.empty()) {
            ASSERT_FALSE(ergebnis);
            EXPECT_EQ(ergebnis.error(), "Die Update-Beschreibung ist ungültig: kein Paket für " + deb);
            continue;
        }
        ASSERT_TRUE(ergebnis && *ergebnis) << (ergebnis ? "null" : ergebnis.error());
        EXPECT_EQ((*ergebnis)->url, fall.url);
    }
    // No newer version: null, whatever the entries.
    EXPECT_FALSE(*updater::lies_freigabe(R"({"version": "1.2.3"})", "1.2.3", plattform, updater::DEBIAN_ART, true));
}

TEST(Paketverwaltung, BesitzerAusDpkgQuery) {
    const fs::path programm = "/usr/lib/rovena-viewer/rovena-viewer";
    struct Fall {
        const char* was;
        std::string ausgabe;
        std::optional<std::string> paket;
    };
    // The owner is what stands before the colon and blank in front of the path, so the colon in
    // rovena-viewer:amd64 belongs to the name, and several owners come back as one text. A path
    // recorded below /lib counts as the same file below /usr/lib. Diversion lines name no owner,
    // and a path that is merely longer or shorter does not match.
    const std::vector<Fall> faelle = {
        {"ein Besitzer", "rovena-viewer: /usr/lib/rovena-viewer/rovena-viewer\n", "rovena-viewer"},
        {"mit Architektur", "rovena-viewer:amd64: /usr/lib/rovena-viewer/rovena-viewer\n", "rovena-viewer:amd64"},
        {"als /lib verzeichnet", "rovena-viewer: /lib/rovena-viewer/rovena-viewer", "rovena-viewer"},
        {"nach einer Umleitung", "diversion by x from: /usr/lib/rovena-viewer/rovena-viewer\n"
                                 "diversion by x to: /usr/lib/rovena-viewer/rovena-viewer.orig\n"
                                 "a, b: /usr/lib/rovena-viewer/rovena-viewer\n", "a, b"},
        {"nur ein ähnlicher Pfad", "x: /usr/lib/rovena-viewer/rovena-viewer-alt\nx: /usr/lib/rovena-viewer\n", std::nullopt},
        {"nur die Umleitung", "diversion by x from: /usr/lib/rovena-viewer/rovena-viewer\n", std::nullopt},
        {"dpkg kennt ihn nicht", "", std::nullopt},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.was);
        EXPECT_EQ(updater::paket_in_ausgabe(fall.ausgabe, programm), fall.paket);
    }
    // This test program lives in a build folder, which dpkg does not know.
    EXPECT_EQ(updater::eigenes_paket(), std::nullopt);
}

TEST_F(UpdateTest, PaketinstallationLaedtNurDasDebianPaket) {
    const fs::path tar = packe(neuer_baum());
    const fs::path deb = ordner / "rovena-viewer_neu.deb";
    // Only looks like a Debian package in its first bytes. That suffices because this way the file
    // is verified and saved but not unpacked.
    schreibe(deb, "!<arch>\n" + std::string(500000, 'd'));
    // The saved file is named after version and architecture. The server offers it as
    // rovena-viewer_neu.deb, so a name taken from the address would fail the comparisons below.
    const std::string name = "rovena-viewer_" + neuere_version() + "_" + std::string(updater::DEBIAN_ARCHITEKTUR) + ".deb";
    // Offers both packages in one manifest, which biete_an cannot do. Only the signature of the
    // Debian package varies; the archive is signed correctly each time.
    const auto biete_beide_an = [&](const std::string& deb_signatur) {
        server.pakete[tar.filename().string()] = lies(tar);
        server.pakete[deb.filename().string()] = lies(deb);
        const std::string p(updater::plattform());
        server.manifest =
            json{{"version", neuere_version()},
                 {"platforms",
                  {{p + "-" + std::string(updater::PAKETART),
                    {{"url", server.adresse("/pakete/" + tar.filename().string())}, {"signature", signiere(tar, TESTSCHLUESSEL)}}},
                   {p + "-deb", {{"url", server.adresse("/pakete/" + deb.filename().string())}, {"signature", deb_signatur}}}}}}
                .dump();
    };

    // A program of the package manager is offered the version, marked as the package manager's ...
    biete_beide_an(signiere(deb, TESTSCHLUESSEL));
    // The second argument is the owning package, here given directly instead of being asked from
    // dpkg. The check remembers it with the offer, so the following installiere() takes the Debian
    // way without being told again.
    const auto angebot = updater::rv_update_pruefen(test, std::string("rovena-viewer"));
    ASSERT_TRUE(angebot) << angebot.error();
    EXPECT_EQ((*angebot)["paketverwaltung"], true);
    EXPECT_EQ((*angebot)["version"], neuere_version());
    // ... and the install saves the Debian package, verified, and replaces nothing.
    const auto antwort = installiere();
    ASSERT_TRUE(antwort) << antwort.error();
    EXPECT_EQ(*antwort, (json{{"geladen", fs::file_size(deb)},
                              {"geprueft", true},
                              {"installiert", false},
                              {"datei", (downloads / name).string()}}));
    EXPECT_EQ(lies(downloads / name), lies(deb));
    EXPECT_EQ(namen_in(downloads), std::vector<std::string>{name});
    erwarte_unveraendert();

    // A Debian package signed by another key is not saved at all, and a stale part is gone.
    fs::remove(downloads / name);
    // Imitates what an interrupted earlier download leaves: the hidden partial name belonging to
    // the final one. The folder has to be empty after the failed attempt, so both this remainder
    // and the rejected new data must be gone.
    schreibe(downloads / ("." + name + ".rv-teil"), "Rest eines Abbruchs");
    biete_beide_an(signiere(deb, fremder_schluessel()));
    ASSERT_TRUE(updater::rv_update_pruefen(test, std::string("rovena-viewer")));
    const auto fremd = installiere();
    ASSERT_FALSE(fremd);
    EXPECT_TRUE(fremd.error().starts_with(updater::TEXT_NICHT_GELADEN)) << fremd.error();
    EXPECT_TRUE(namen_in(downloads).empty());
    erwarte_unveraendert();

    // A program outside the package manager gets the folder's archive from the same release.
    biete_beide_an(signiere(deb, TESTSCHLUESSEL));
    const auto ordnerangebot = updater::rv_update_pruefen(test, std::nullopt);
    ASSERT_TRUE(ordnerangebot) << ordnerangebot.error();
    EXPECT_FALSE(ordnerangebot->contains("paketverwaltung"));
    // From here on the pending update is the archive, which would really replace the folder. Only
    // loading it avoids that, and the reported size shows which of the two packages was fetched.
    test.nur_laden = true;
    EXPECT_EQ((*installiere())["geladen"], fs::file_size(tar));
    EXPECT_TRUE(namen_in(downloads).empty());
}

TEST_F(UpdateTest, PruefenBietetNurNeuereFassungenAn) {
    const std::string installiert(updater::INSTALLIERTE_VERSION);
    struct Fall {
        std::string version;
        bool angeboten;
    };
    // The installed version with another build suffix counts as equal, and with -rc.1 as older;
    // that case presumes that the installed version is itself a release. A prerelease is offered
    // if it is higher than the installed version.
    const std::vector<Fall> faelle = {{installiert, false},
                                      {installiert + "+anderer.build", false},
                                      {installiert + "-rc.1", false},
                                      {"0.0.1", false},
                                      {"99.0.0-beta.1", true},
                                      {neuere_version(), true}};
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.version);
        // The last check decides what an install gets: first an update is pending ...
        server.manifest = json{{"version", neuere_version()}, {"url", "http://127.0.0.1:1/p"}, {"signature", "s"}}.dump();
        ASSERT_TRUE(updater::rv_update_pruefen(test));
        // ... then this check replaces it.
        server.manifest = json{{"version", fall.version}, {"url", "http://127.0.0.1:1/p"}, {"signature", "s"}}.dump();
        const auto antwort = updater::rv_update_pruefen(test);
        ASSERT_TRUE(antwort) << antwort.error();
        if (fall.angeboten) {
            EXPECT_EQ(*antwort, (json{{"version", fall.version}, {"aktuell", installiert}, {"notizen", ""}, {"datum", ""}}));
            continue;
        }
        EXPECT_TRUE(antwort->is_null()) << antwort->dump();
        // Without this, a withdrawn release could still be installed from the memory of an earlier
        // check. The next round begins by making an update pending again.
        EXPECT_EQ(installiere().error(), updater::TEXT_KEIN_UPDATE) << "a check without update empties what was pending";
    }

    server.manifest = json{{"version", neuere_version()},
                           {"notes", "Neu: <b>Haltungen</b> & \"mehr\""},
                           {"pub_date", "2026-12-01T08:00:00Z"},
                           {"url", "http://127.0.0.1:1/p"},
                           {"signature", "s"}}
                          .dump();
    EXPECT_EQ(*updater::rv_update_pruefen(test), (json{{"version", neuere_version()},
                                                   {"aktuell", installiert},
                                                   {"notizen", "Neu: <b>Haltungen</b> & \"mehr\""},
                                                   {"datum", "2026-12-01"}}));
    // Six cases with two checks each and the one above make 13 requests, so no check was answered
    // from a cache.
    EXPECT_GE(server.manifest_abrufe.load(), 13);

    // A failed check keeps what the last good one found.
    server.manifest = "{kaputt";
    EXPECT_TRUE(updater::rv_update_pruefen(test).error().starts_with("Die Update-Beschreibung ist ungültig: "));
    // The installation fails here too, because the offered address points to port 1, where no
    // server of the test listens. What matters is that the error is a different one: there was
    // still something pending to try.
    EXPECT_NE(installiere().error(), updater::TEXT_KEIN_UPDATE);
}

TEST_F(UpdateTest, RvUpdateUrlNurFuerDenLokalenServer) {
    const std::string lokal = server.adresse("/latest-viewer.json");
    struct Fall {
        std::string wert;
        std::string adresse;  // "": the built-in one
    };
    const std::vector<Fall> faelle = {
        {lokal, lokal},
        {"http://localhost:8123/x/latest-viewer.json", "http://localhost:8123/x/latest-viewer.json"},
        {"https://127.0.0.1:8123/latest-viewer.json", ""},
        {"http://127.0.0.1/latest-viewer.json", ""},
        {"http://127.0.0.1.example.org:80/latest-viewer.json", ""},
        {"http://updates.example.org:80/latest-viewer.json", ""},
        {"file:///etc/passwd", ""},
        {"", ""},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.wert);
        const auto u = updater::updater({fall.wert, false, {}});
        ASSERT_TRUE(u) << u.error();
        EXPECT_EQ(u->adresse, fall.adresse.empty() ? std::string(updater::EINGEBAUTE_ADRESSE) : fall.adresse);
        EXPECT_EQ(u->installiert, updater::INSTALLIERTE_VERSION);
    }
    // The form is that of a local address, but 99999 is above 65535, the highest port. This is
    // reported as an error instead of silently falling back, so a typing mistake does not send the
    // test automation to the real server.
    EXPECT_TRUE(updater::updater({"http://127.0.0.1:99999/latest-viewer.json", false, {}})
                    .error()
                    .starts_with("RV_UPDATE_URL ist keine gültige Adresse: "));
    EXPECT_EQ(updater::updater({})->adresse, updater::EINGEBAUTE_ADRESSE);
}

TEST_F(UpdateTest, NurLadenPrueftOhneZuInstallieren) {
    test.nur_laden = true;
    const fs::path paket = packe(neuer_baum());
    const auto groesse = fs::file_size(paket);
    struct Fall {
        Server::Art art;
        bool alt;
        std::uint64_t gesamt;
    };
    // The total follows the server: with an announced length it is the package's size, without one
    // it stays 0 although all bytes arrive. The third round repeats the first with a legacy
    // signature.
    for (const Fall& fall : {Fall{Server::Art::normal, false, groesse}, Fall{Server::Art::ohne_laenge, false, 0},
                             Fall{Server::Art::normal, true, groesse}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(fall.art)) + (fall.alt ? " legacy" : ""));
        server.art = fall.art;
        biete_an(paket, TESTSCHLUESSEL, fall.alt);
        ASSERT_TRUE(updater::rv_update_pruefen(test));
        const auto antwort = installiere();
        ASSERT_TRUE(antwort) << antwort.error();
        EXPECT_EQ(*antwort, (json{{"geladen", groesse}, {"geprueft", true}, {"installiert", false}}));
        // The progress remains readable after the installation has returned. Both values belong to
        // the latest download, so the 0 in the second round also shows that the total of the first
        // was reset.
        EXPECT_EQ(updater::rv_update_stand(), (json{{"geladen", groesse}, {"gesamt", fall.gesamt}}));
        erwarte_unveraendert();
    }
}

TEST_F(UpdateTest, FehlerLassenDieAnwendungWieSieWar) {
    const fs::path gut = packe(neuer_baum(), "gut.tar.gz");
    // A minimal package that would pass the checks, with the marker file and the program. The mode
    // 493 is decimal because JSON has no octal numbers; it is 0755.
    const std::string ordentlich = R"([{"name": "ANWENDUNGSORDNER", "inhalt": "x"},
                                       {"name": "rovena-viewer", "inhalt": "#!/bin/sh\n", "modus": 493}])";
    // Appends the bad entries to the otherwise acceptable ones, so the entry under test is the
    // reason for the refusal and not a missing marker or program.
    const auto mit = [&](const std::string& glieder) {
        json alle = json::parse(ordentlich);
        for (auto& g : json::parse(glieder)) alle.push_back(g);
        return alle;
    };
    // Signed by the right key, but cut off in the middle of its compressed stream.
    const fs::path kaputt = ordner / "kaputt.tar.gz";
    // The package is cut before biete_an signs it, so the signature matches the cut file. The
    // error can thus only come from unpacking, unlike the cut download, which fails before that.
    schreibe(kaputt, lies(gut).substr(0, fs::file_size(gut) / 2));

    // bereite arranges manifest, package and server for the case and runs before the check,
    // because the check reads the manifest. An empty enthaelt is found in any text at position 0,
    // so cases without it need no special treatment.
    struct Fall {
        const char* was;
        std::function<void()> bereite;
        std::string fehler;  // the answer starts with it
        std::string enthaelt = {};
    };
    // The two beginnings separate the stages: an error in download or signature begins with the
    // first, one found while unpacking the verified package with the second. A bad signature must
    // therefore be noticed before the archive is opened.
    const std::string laden(updater::TEXT_NICHT_GELADEN);
    const std::string installieren(updater::TEXT_NICHT_INSTALLIERT);
    const std::vector<Fall> faelle = {
        {"abgeschnittener Download", [&] { biete_an(gut); server.art = Server::Art::abgeschnitten; }, laden},
        {"404", [&] { biete_an(gut); server.pakete.clear(); }, laden + "HTTP-Status 404"},
        {"Server weg",
         [&] {
             biete_an(gut);
             auto m = json::parse(server.manifest);
             m["platforms"].begin().value()["url"] = "http://127.0.0.1:1/paket";
             server.manifest = m.dump();
         },
         laden},
        {"Signatur eines anderen Pakets",
         [&] {
             biete_an(gut);
             // The other package is signed with the right key, so the key id is in order and only
             // the content can reveal the exchange.
             const fs::path anderes = packe_glieder(json::parse(ordentlich), "anderes.tar.gz");
             auto m = json::parse(server.manifest);
             m["platforms"].begin().value()["signature"] = signiere(anderes, TESTSCHLUESSEL);
             server.manifest = m.dump();
         },
         laden + "die Signatur passt nicht zum Paket"},
        {"anderer Schlüssel", [&] { biete_an(gut, fremder_schluessel()); },
         laden + "die Signatur stammt von einem anderen Schlüssel"},
        {"verfälschter vertrauenswürdiger Kommentar",
         [&] {
             const std::string sig = biete_an(gut);
             std::string falsch = sig;
             // Changes only the trusted comment. The signature over the package stays valid, so
             // this case fails unless the comment's own signature is checked as well.
             falsch.replace(falsch.find("rovena-viewer test"), 18, "rovena-viewer 9.9.9");
             auto m = json::parse(server.manifest);
             m["platforms"].begin().value()["signature"] = falsch;
             server.manifest = m.dump();
         },
         laden + "der vertrauenswürdige Kommentar der Signatur ist verfälscht"},
        {"keine Signatur",
         [&] {
             biete_an(gut);
             auto m = json::parse(server.manifest);
             m["platforms"].begin().value()["signature"] = "";
             server.manifest = m.dump();
         },
         laden + "die Signatur ist nicht lesbar"},
        {"../ im Paket", [&] { biete_an(packe_glieder(mit(R"([{"name": "daten/../../aussen.txt"}])"))); },
         installieren + "das Paket enthält den Pfad „daten/../../aussen.txt“, der aus dem Anwendungsordner hinausführt"},
        {"absoluter Pfad", [&] { biete_an(packe_glieder(mit(R"([{"name": "/tmp/rv-update-absolut"}])"))); },
         installieren + "das Paket enthält den absoluten Pfad „/tmp/rv-update-absolut“"},
        {"absolute Verknüpfung", [&] { biete_an(packe_glieder(mit(R"([{"name": "l", "art": "link", "ziel": "/etc"}])"))); },
         installieren + "die Verknüpfung „l“ zeigt aus dem Anwendungsordner hinaus"},
        {"Verknüpfung nach oben",
         [&] { biete_an(packe_glieder(mit(R"([{"name": "d/l", "art": "link", "ziel": "../../rovena-viewer"}])"))); },
         installieren + "die Verknüpfung „d/l“ zeigt aus dem Anwendungsordner hinaus"},
        {"Kette von Verknüpfungen",
         [&] {
             // As text, d/oben/.. shortens to d and looks harmless. But d/oben points to the
             // parent of d, the package's root, and the step up from there leaves it. The links
             // have to be followed one by one to notice this.
             biete_an(packe_glieder(mit(R"([{"name": "d", "art": "ordner"}, {"name": "d/oben", "art": "link", "ziel": ".."},
                                             {"name": "kette", "art": "link", "ziel": "d/oben/.."}])")));
         },
         installieren + "die Verknüpfung „kette“ zeigt aus dem Anwendungsordner hinaus"},
        {"Schreiben durch eine Verknüpfung",
         [&] {
             // The link d points to the folder itself, so d/x.txt would still land inside. It is
             // refused nevertheless: nothing is written through a link that the package has
             // brought along.
             biete_an(packe_glieder(mit(R"([{"name": "d", "art": "link", "ziel": "."},
                                             {"name": "d/x.txt", "inhalt": "durch"}])")));
         },
         installieren, "„d/x.txt“ konnte nicht geschrieben werden"},
        {"harte Verknüpfung nach außen",
         [&] { biete_an(packe_glieder(mit(R"([{"name": "h", "art": "hardlink", "ziel": "../../../x"}])"))); },
         installieren + "das Paket enthält den Pfad „../../../x“, der aus dem Anwendungsordner hinausführt"},
        {"Sonderdatei", [&] { biete_an(packe_glieder(mit(R"([{"name": "fifo", "art": "fifo"}])"))); },
         installieren + "das Paket enthält die Sonderdatei „fifo“"},
        {"ohne Anwendungsordner-Marke",
         [&] { biete_an(packe_glieder(json::parse(R"([{"name": "rovena-viewer", "inhalt": "x", "modus": 493}])"))); },
         installieren + "das Paket ist kein Anwendungsordner (ANWENDUNGSORDNER fehlt)"},
        {"ohne Programm", [&] { biete_an(packe_glieder(json::parse(R"([{"name": "ANWENDUNGSORDNER"}])"))); },
         installieren + "das Paket enthält kein Programm „rovena-viewer“"},
        {"signiert, aber abgebrochenes Archiv", [&] { biete_an(kaputt); }, installieren},
        {"kein Archiv", [&] {
             const fs::path text = ordner / "text.tar.gz";
             schreibe(text, "nur Text");
             biete_an(text);
         },
         installieren + "das Paket ist kein lesbares Archiv"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.was);
        // The first case leaves the server cutting its downloads, which would make all later ones
        // fail for the wrong reason.
        server.art = Server::Art::normal;
        fall.bereite();
        ASSERT_TRUE(updater::rv_update_pruefen(test));
        const auto antwort = installiere();
        ASSERT_FALSE(antwort) << antwort->dump();
        EXPECT_TRUE(antwort.error().starts_with(fall.fehler)) << antwort.error();
        EXPECT_NE(antwort.error().find(fall.enthaelt), std::string::npos) << antwort.error();
        erwarte_unveraendert();
        EXPECT_FALSE(fs::exists("/tmp/rv-update-absolut"));
        // The failed attempt has used up the pending update, so the same package is not tried
        // again without asking the server.
        EXPECT_EQ(installiere().error(), updater::TEXT_KEIN_UPDATE) << "a second attempt needs a new check";
    }
}

TEST_F(UpdateTest, InstalliertTauschtDenOrdnerUndStartetNeu) {
    const fs::path baum = neuer_baum();
    // Taken before packing, so the comparison covers the whole way through archive, signature,
    // download and unpacking.
    const auto erwartet = abbild(baum);
    biete_an(packe(baum));
    ASSERT_TRUE(updater::rv_update_pruefen(test));
    const auto antwort = installiere();
    ASSERT_TRUE(antwort) << antwort.error();
    EXPECT_EQ(neustarts, 1);
    auto jetzt = abbild(anwendung);
    // The root's own mode is left out on both sides: the source folder got its mode from the
    // umask, while the installed one has to keep the 0755 of the version before. That is checked
    // separately below.
    jetzt.erase(".");
    auto soll = erwartet;
    soll.erase(".");
    EXPECT_EQ(jetzt, soll) << "the installed folder is the package's folder";
    EXPECT_EQ(fs::status(anwendung).permissions(), fs::perms(0755)) << "the folder keeps its permissions";
    EXPECT_EQ(namen_in(anwendung.parent_path()), std::vector<std::string>{"rovena-viewer"}) << "the old version is gone";
    EXPECT_EQ(installiere().error(), updater::TEXT_KEIN_UPDATE);
}

TEST_F(UpdateTest, OhneSchreibrechtBleibtAllesWieEsWar) {
    biete_an(packe(neuer_baum()));
    // Without write permission on the parent, nothing can be created or renamed beside the
    // application folder, which swapping the folder requires. The application folder itself stays
    // writable for its owner.
    fs::permissions(anwendung.parent_path(), fs::perms(0555));
    // Root may write anywhere: the attempt runs as an ordinary user in a child process.
    for (fs::path p = anwendung; p != ordner.parent_path(); p = p.parent_path()) {
        // mkdtemp gives its folder to the owner alone. The unprivileged user must be able to pass
        // every level from there to the application, otherwise the attempt would fail for lack of
        // access and not for lack of write permission. The loop ends before the system's temporary
        // folder.
        fs::permissions(p, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    }
    int rohr[2];
    ASSERT_EQ(::pipe(rohr), 0);
    // Only the calling thread exists in the child. Its requests are answered by the server thread
    // in the parent, which keeps running while the parent waits for the text in the pipe.
    const pid_t kind = ::fork();
    if (kind == 0) {
        ::close(rohr[0]);
        // The order matters: groups first, then the group id and the user id last, because after
        // giving up user 0 the process may no longer change the others. If the test is already run
        // by an ordinary user, nothing is switched.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                                 ::setresuid(65534, 65534, 65534) != 0)) {
            ::_exit(2);
        }
        std::string text;
        // Check and installation both run in the child, since the pending update is kept in the
        // memory of the process that checked.
        if (auto geprueft = updater::rv_update_pruefen(test); !geprueft) {
            text = "Prüfung: " + geprueft.error();
        } else {
            const auto antwort = installiere();
            text = antwort ? antwort->dump() : antwort.error();
        }
        // The child can report only through the pipe and its exit code; failed expectations in it
        // would not reach the parent. It leaves with _exit, so neither TearDown nor the server's
        // destructor runs there: the one would delete the folder the parent still examines, the
        // other would join a thread that does not exist in the child.
        if (::write(rohr[1], text.data(), text.size()) < 0) ::_exit(3);
        ::_exit(0);
    }
    ::close(rohr[1]);
    std::string text;
    char puffer[4096];
    // Reads until 0, the end of the pipe. It comes only when every write end is closed, so the
    // parent has to have closed its own before the loop, or it would wait for itself. Waiting for
    // the child afterwards also avoids a child stuck on a full pipe.
    for (ssize_t n; (n = ::read(rohr[0], puffer, sizeof puffer)) > 0;) text.append(puffer, n);
    ::close(rohr[0]);
    int status = 0;
    ::waitpid(kind, &status, 0);
    // Exit code 2 means that the user could not be switched and 3 that the text could not be
    // written, so a failure here concerns the setup and not the updater.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(text.starts_with(std::string(updater::TEXT_NICHT_INSTALLIERT) + "im Ordner ")) << text;
    EXPECT_NE(text.find("Permission denied"), std::string::npos) << text;
    fs::permissions(anwendung.parent_path(), fs::perms(0755));
    vorher.erase(".");
    auto jetzt = abbild(anwendung);
    jetzt.erase(".");
    // A restart counted in the child would change only the child's copy of neustarts, so it cannot
    // be checked here; the folder's content and its surroundings can.
    EXPECT_EQ(jetzt, vorher);
    EXPECT_EQ(namen_in(anwendung.parent_path()), std::vector<std::string>{"rovena-viewer"});
}

TEST_F(UpdateTest, ProgrammAusDemBuildOrdnerWirdNieErsetzt) {
    // This test program runs from the build folder, which an update must never swap out.
    biete_an(packe(neuer_baum()));
    ASSERT_TRUE(updater::rv_update_pruefen(test));
    // Unlike installiere(), this names no folder: the command finds out by itself where the
    // running program lives. A valid, signed and newer package is pending, so the only remaining
    // reason to refuse is that the program does not lie in an installed application folder.
    const auto antwort = updater::rv_update_installieren(test);
    ASSERT_FALSE(antwort);
    EXPECT_TRUE(antwort.error().starts_with(std::string(updater::TEXT_NICHT_INSTALLIERT) +
                                            "das Programm läuft nicht aus einem installierten Anwendungsordner"))
        << antwort.error();
    EXPECT_TRUE(fs::exists("/proc/self/exe"));
}
