// The embedded asset table as the build made it, checked against the sources it came from.
#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "assets/assets.hpp"
#include "assets/richtlinie.hpp"
#include "dienst/seite.hpp"
#include "knapper_speicher.hpp"
#include "lesedienst/bediene.hpp"
#include "seite.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path QUELLE = RV_QUELLE;
const fs::path PDFJS = RV_PDFJS;

// EXPECT and not ASSERT, which needs a function returning void: an unreadable file marks the test
// as failed, names the path and goes on with an empty string.
std::string lies(const fs::path& pfad) {
    std::ifstream ein(pfad, std::ios::binary);
    EXPECT_TRUE(ein) << pfad;
    std::ostringstream puffer;
    puffer << ein.rdbuf();
    return puffer.str();
}

// A missing or undecodable asset fails the test and yields an empty string, so callers go on
// without meeting a null pointer.
std::string entpackt(std::string_view pfad) {
    const auto* asset = assets::finde(pfad);
    if (!asset) {
        ADD_FAILURE() << "fehlt: " << pfad;
        return {};
    }
    auto inhalt = assets::entpacke(*asset);
    EXPECT_TRUE(inhalt.has_value()) << pfad;
    return inhalt.value_or("");
}

// The 32 hash bytes make 44 base64 characters, 45 with the terminating NUL, which fits the 64. The
// padded standard alphabet is the form that hash sources in a Content-Security-Policy use.
std::string sha256_base64(std::string_view text) {
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    char b64[64];
    sodium_bin2base64(b64, sizeof b64, hash, sizeof hash, sodium_base64_VARIANT_ORIGINAL);
    return b64;
}

// Directive name → its sources, in order.
std::map<std::string, std::vector<std::string>> direktiven(const std::string& richtlinie) {
    std::map<std::string, std::vector<std::string>> aus;
    std::istringstream teile(richtlinie);
    std::string teil;
    while (std::getline(teile, teil, ';')) {
        std::istringstream woerter(teil);
        std::string name, quelle;
        woerter >> name;
        // A browser obeys the first of two directives of the same name and ignores the later one,
        // while this map would merge their sources.
        EXPECT_FALSE(aus.contains(name)) << "doppelt: " << name;
        // Creates the entry even for a directive without sources. A directive that is absent makes
        // at throw in the tests, which fails them.
        auto& liste = aus[name];
        while (woerter >> quelle) liste.push_back(quelle);
    }
    return aus;
}

bool enthaelt(const std::vector<std::string>& liste, std::string_view wert) {
    return std::find(liste.begin(), liste.end(), wert) != liste.end();
}

}  // namespace

TEST(Tabelle, HaeltGenauDiePfadeDerSeite) {
    // the page, its icon, pdf.js with its fonts, and every module of index.html's module list,
    // which holds at least the viewer's own eight
    std::set<std::string> erwartet = {"/index.html", "/pdfjs/pdf.min.js", "/pdfjs/pdf.worker.min.js",
                                      "/pdfjs/LICENSE", "/pdfjs/HERKUNFT.txt", "/favicon.svg"};
    for (const auto& datei : fs::directory_iterator(PDFJS / "standard_fonts"))
        erwartet.insert("/pdfjs/standard_fonts/" + datei.path().filename().string());
    // The 6 fixed paths and 16 files from the font folder. The number pins that folder's contents,
    // so a font added or lost has to be acknowledged here.
    ASSERT_EQ(erwartet.size(), 22u);
    // Read from the source page with the packer's function, so a module added there is expected in
    // the table without a change here.
    const auto module = assets_packen::modul_skripte(lies(QUELLE / "page/index.html"));
    ASSERT_TRUE(module.has_value()) << module.error();
    for (const char* eigen : {"massn.js", "umgebung.js", "schaeden.js", "geschosse.js", "gebaeude3d.js",
                              "dokumente.js", "innen.js", "update.js"})
        EXPECT_TRUE(std::find(module->begin(), module->end(), eigen) != module->end()) << eigen;
    for (const auto& modul : *module) erwartet.insert("/" + modul);

    std::set<std::string> vorhanden;
    for (const auto& asset : assets::tabelle()) vorhanden.emplace(asset.pfad);
    EXPECT_EQ(vorhanden, erwartet);
    // The set above swallows repeats, so it takes the count to notice a path that stands in the
    // table twice.
    EXPECT_EQ(assets::tabelle().size(), erwartet.size());
}

TEST(Tabelle, JedesAssetEntpacktZuSeinerQuelle) {
    // Assets that must equal a source file byte for byte. /index.html is not among them because
    // the build fills it in, and the fonts are matched by their folder below. Those without an
    // entry are checked for decoding and size.
    const std::map<std::string, fs::path> quellen = {
        {"/pdfjs/pdf.min.js", PDFJS / "legacy/build/pdf.min.mjs"},
        {"/pdfjs/pdf.worker.min.js", PDFJS / "legacy/build/pdf.worker.min.mjs"},
        {"/pdfjs/LICENSE", PDFJS / "LICENSE"},
        {"/pdfjs/HERKUNFT.txt", QUELLE / "page/pdfjs/HERKUNFT.txt"},
        {"/favicon.svg", QUELLE / "host/shell/gtk/desktop/de.rovena.Viewer.svg"},
        {"/massn.js", fs::path(RV_MODULE) / "massn.js"},
        {"/update.js", fs::path(RV_MODULE) / "update.js"},
    };
    for (const auto& asset : assets::tabelle()) {
        auto inhalt = assets::entpacke(asset);
        ASSERT_TRUE(inhalt.has_value()) << asset.pfad;
        EXPECT_EQ(inhalt->size(), asset.groesse) << asset.pfad;
        fs::path quelle;
        // 22 is the length of "/pdfjs/standard_fonts/"; what follows is the file name.
        if (asset.pfad.starts_with("/pdfjs/standard_fonts/"))
            quelle = PDFJS / "standard_fonts" / asset.pfad.substr(22);
        else if (quellen.contains(std::string(asset.pfad)))
            quelle = quellen.at(std::string(asset.pfad));
        if (!quelle.empty()) {
            // EXPECT_TRUE with == keeps a mismatch from printing two whole files.
            EXPECT_TRUE(*inhalt == lies(quelle)) << asset.pfad;
        }
    }
}

TEST(Tabelle, BeschaedigteDatenSindEinFehlerKeinAbsturz) {
    const auto* echt = assets::finde("/pdfjs/LICENSE");
    ASSERT_NE(echt, nullptr);
    std::vector<unsigned char> kaputt(echt->brotli.begin(), echt->brotli.end());
    // Cut in half, the compressed stream ends before the decoder is done. Path and declared size
    // stay those of the real asset, so the data alone causes the error.
    kaputt.resize(kaputt.size() / 2);
    const assets::Asset halb{echt->pfad, kaputt, echt->groesse};
    const auto inhalt = assets::entpacke(halb);
    ASSERT_FALSE(inhalt.has_value());
    EXPECT_NE(inhalt.error().find("/pdfjs/LICENSE"), std::string::npos);
}

TEST(Tabelle, FindetNurExaktePfade) {
    EXPECT_NE(assets::finde("/index.html"), nullptr);
    // The lookup knows no default document, ignores no case, trims no slash and resolves no "..".
    // That "/" still delivers the page is the work of dienst::liefere_seite, as the Seite test
    // below shows.
    for (const char* pfad : {"", "/", "index.html", "/INDEX.HTML", "/index.html/", "/pdfjs",
                             "/pdfjs/", "/../index.html", "/kern/hilfen.js"})
        EXPECT_EQ(assets::finde(pfad), nullptr) << pfad;
}

TEST(Index, EnthaeltDenGebuendeltenKernUndSeinenHash) {
    const std::string index = entpackt("/index.html");
    EXPECT_EQ(index.find("<!-- KERN -->"), std::string::npos);
    // The version shown is the project's, set by the build.
    EXPECT_EQ(index.find("@VIEWER_VERSION@"), std::string::npos);
    EXPECT_NE(index.find(std::string("<title>Rovena Viewer ") + RV_SEITENVERSION + "</title>"), std::string::npos);
    EXPECT_NE(index.find(std::string("Viewer-Version ") + RV_SEITENVERSION + "<"), std::string::npos);

    // The bundled core, as esbuild wrote it, inside one script element.
    std::string kern = lies(RV_KERN);
    // An empty bundle would leave the search below with little more than an empty script element
    // to find.
    ASSERT_FALSE(kern.empty());
    // The closing tag is expected on a line of its own, so a bundle without a final line break
    // gets one before the comparison.
    if (kern.back() != '\n') kern += '\n';
    EXPECT_NE(index.find("<script>\n" + kern + "</script>"), std::string::npos)
        << "gebündelter Kern fehlt in index.html";

    // The hashes come from the packer; recompute them from the served page independently.
    std::vector<std::string> selbst;
    std::size_t pos = 0;
    // Walks through the script elements in page order. pos moves on to the closing tag, which does
    // not contain "<script", so the next search finds the following element.
    while ((pos = index.find("<script", pos)) != std::string::npos) {
        const auto tag_ende = index.find('>', pos);
        const auto ende = index.find("</script>", tag_ende);
        ASSERT_NE(ende, std::string::npos);
        const auto tag = index.substr(pos, tag_ende - pos);
        // An element with src has no inline text to hash. For the others the hash covers every
        // byte between the tags, line breaks included, as a browser computes it; a single changed
        // blank would get the script blocked.
        if (tag.find(" src=") == std::string::npos)
            selbst.push_back(sha256_base64(std::string_view(index).substr(tag_ende + 1, ende - tag_ende - 1)));
        pos = ende;
    }
    ASSERT_FALSE(selbst.empty());
    std::vector<std::string> gebaut(assets::skript_hashes().begin(), assets::skript_hashes().end());
    // Compares order and number too, so a surplus or stale hash in the table fails as well.
    EXPECT_EQ(gebaut, selbst);
}

TEST(Inhaltstyp, SkripteSindJavaScriptUndNieOctetStream) {
    const std::vector<std::pair<std::string, std::string>> faelle = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/massn.js", "text/javascript; charset=utf-8"},
        {"/pdfjs/pdf.min.js", "text/javascript; charset=utf-8"},
        {"/pdfjs/pdf.worker.min.js", "text/javascript; charset=utf-8"},
        {"/pdfjs/HERKUNFT.txt", "text/plain; charset=utf-8"},
        {"/pdfjs/LICENSE", "text/plain; charset=utf-8"},
        {"/pdfjs/standard_fonts/LICENSE_FOXIT", "text/plain; charset=utf-8"},
        {"/pdfjs/standard_fonts/LiberationSans-Bold.ttf", "font/ttf"},
        {"/pdfjs/standard_fonts/FoxitSerif.pfb", "application/x-font-type1"},
    };
    for (const auto& [pfad, typ] : faelle) EXPECT_EQ(assets::inhaltstyp(pfad), typ) << pfad;
    // Covers files that the list above does not name: a new kind of file in the table needs a type
    // of its own.
    for (const auto& asset : assets::tabelle())
        EXPECT_NE(assets::inhaltstyp(asset.pfad), "application/octet-stream") << asset.pfad;
}

TEST(Richtlinie, FensterNenntBeideFormenVonRvUndDenKanal) {
    const auto d = direktiven(assets::richtlinie_fenster(41234, "rvbefehl"));
    const std::string http = "http://127.0.0.1:41234";
    EXPECT_EQ(d.at("default-src"), std::vector<std::string>{"'self'"});
    for (const char* name : {"img-src", "media-src", "connect-src"}) {
        EXPECT_TRUE(enthaelt(d.at(name), "'self'")) << name;
        EXPECT_TRUE(enthaelt(d.at(name), "rv:")) << name;
        EXPECT_TRUE(enthaelt(d.at(name), http)) << name;
    }
    // Sources are tested where they belong and where they do not: blob: for images and media but
    // not for connections, data: for images but not for media, the channel for connections but not
    // for images.
    EXPECT_TRUE(enthaelt(d.at("img-src"), "blob:"));
    EXPECT_TRUE(enthaelt(d.at("media-src"), "blob:"));
    EXPECT_FALSE(enthaelt(d.at("connect-src"), "blob:"));
    EXPECT_TRUE(enthaelt(d.at("img-src"), "data:"));
    EXPECT_FALSE(enthaelt(d.at("media-src"), "data:"));
    EXPECT_TRUE(enthaelt(d.at("connect-src"), "rvbefehl:"));
    EXPECT_FALSE(enthaelt(d.at("img-src"), "rvbefehl:"));
    EXPECT_EQ(d.at("style-src"), (std::vector<std::string>{"'self'", "'unsafe-inline'"}));

    const auto& skripte = d.at("script-src");
    EXPECT_EQ(skripte.front(), "'self'");
    for (const auto hash : assets::skript_hashes())
        EXPECT_TRUE(enthaelt(skripte, "'sha256-" + std::string(hash) + "'")) << hash;
    // 'self' and one entry per hash make up the whole number, which leaves no room for another
    // source.
    EXPECT_EQ(skripte.size(), 1 + assets::skript_hashes().size());
    for (const auto& [name, quellen] : d) {
        EXPECT_FALSE(enthaelt(quellen, "'unsafe-eval'")) << name;
        EXPECT_FALSE(enthaelt(quellen, "*")) << name;
    }
    EXPECT_EQ(d.at("frame-ancestors"), std::vector<std::string>{"'none'"});
    EXPECT_EQ(d.at("base-uri"), std::vector<std::string>{"'none'"});
}

TEST(Richtlinie, OhneKanalnameKeinKanalUndDienstNurEigeneHerkunft) {
    const auto fenster = direktiven(assets::richtlinie_fenster(80, ""));
    // Compared as a whole list: without a channel name not even a lone ":" may remain, and port 80
    // is written out although it is the default of http.
    EXPECT_EQ(fenster.at("connect-src"),
              (std::vector<std::string>{"'self'", "rv:", "http://127.0.0.1:80"}));

    const auto dienst = direktiven(assets::richtlinie_dienst(8765));
    EXPECT_EQ(dienst.at("connect-src"), std::vector<std::string>{"'self'"});
    EXPECT_EQ(dienst.at("media-src"), (std::vector<std::string>{"'self'", "blob:"}));
    EXPECT_EQ(dienst.at("img-src"), (std::vector<std::string>{"'self'", "blob:", "data:"}));
    EXPECT_EQ(dienst.at("frame-ancestors"), std::vector<std::string>{"'none'"});
    EXPECT_EQ(dienst.at("base-uri"), std::vector<std::string>{"'none'"});
}

// In serve mode the project's entries come from the page's own origin: scripts are the
// inline core by its hash and the page's script files by their full address, under both names
// of the server; nothing else of the origin, no entry below /rv/, may run.
TEST(Richtlinie, DienstErlaubtNurDieSkripteDerSeite) {
    // at refers into a temporary map, so the list has to be copied; a reference would dangle after
    // this line.
    const auto skripte = direktiven(assets::richtlinie_dienst(8765)).at("script-src");
    std::vector<std::string> erwartet;
    for (const auto hash : assets::skript_hashes()) erwartet.push_back("'sha256-" + std::string(hash) + "'");
    for (const auto& asset : assets::tabelle())
        if (asset.pfad.ends_with(".js"))
            for (const char* host : {"http://127.0.0.1:8765", "http://localhost:8765"})
                erwartet.push_back(host + std::string(asset.pfad));
    std::sort(erwartet.begin(), erwartet.end());
    // With both sides sorted the order does not matter, but a missing, extra or repeated source
    // still does.
    auto sortiert = skripte;
    std::sort(sortiert.begin(), sortiert.end());
    EXPECT_EQ(sortiert, erwartet);
    for (const char* muss : {"http://127.0.0.1:8765/massn.js", "http://localhost:8765/pdfjs/pdf.worker.min.js"})
        EXPECT_TRUE(enthaelt(skripte, muss)) << muss;
    for (const auto& quelle : skripte) {
        // 'self' would admit scripts from any path of the origin, and so the project's entries
        // below /rv/ as well.
        EXPECT_NE(quelle, "'self'");
        EXPECT_EQ(quelle.find("/rv/"), std::string::npos) << quelle;
    }
}

// A page file goes out piece by piece from one decoded copy that all its readers share: while
// one reader holds it, another needs memory for a piece only, and every reader gets the file's
// exact bytes with its length named up front.
TEST(Seite, DateienInStueckenAusEinerKopie) {
    const std::string soll = entpackt("/index.html");
    // The page has to be longer than one piece, or the loop below would prove nothing about
    // reading in several.
    ASSERT_GT(soll.size(), lesedienst::STROM_STUECK);
    // Stays alive during the second request, so the decoded copy is still held by a reader when
    // memory is short.
    const http::Antwort erste = dienst::liefere_seite("GET", "/", "default-src 'none'");
    ASSERT_TRUE(erste.strom);
    http::Antwort zweite;
    {
        // Set for this block alone, as the checks after it need room for the whole page. Because
        // the page is longer than a piece, decoding it a second time would go beyond the limit.
        knapper_speicher::Grenze knapp(lesedienst::STROM_STUECK);
        zweite = dienst::liefere_seite("GET", "/index.html", "default-src 'none'");
    }
    for (const http::Antwort* a : std::initializer_list<const http::Antwort*>{&erste, &zweite}) {
        EXPECT_EQ(a->status, 200);
        EXPECT_TRUE(a->koerper.empty());
        ASSERT_TRUE(a->strom);
        EXPECT_EQ(a->strom->stueck, lesedienst::STROM_STUECK);
        EXPECT_EQ(a->strom->laenge, soll.size());
        EXPECT_EQ(*http::kopfwert(a->kopfzeilen, "Content-Length"), std::to_string(soll.size()));
        EXPECT_EQ(*http::kopfwert(a->kopfzeilen, "Content-Security-Policy"), "default-src 'none'");
        std::string empfangen;
        std::vector<std::byte> stueck(a->strom->stueck);
        for (std::uint64_t ab = 0; ab < a->strom->laenge;) {
            // The last piece is whatever remains: a page of two and a half pieces is read as two
            // full ones and a half.
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(stueck.size(), a->strom->laenge - ab));
            ASSERT_TRUE(a->strom->lies(ab, {stueck.data(), n}));
            empfangen.append(reinterpret_cast<const char*>(stueck.data()), n);
            ab += n;
        }
        EXPECT_TRUE(empfangen == soll);
    }
    // HEAD names the length and sends nothing.
    const auto kopf = dienst::liefere_seite("HEAD", "/index.html", "");
    EXPECT_FALSE(kopf.strom);
    EXPECT_TRUE(kopf.koerper.empty());
    EXPECT_EQ(*http::kopfwert(kopf.kopfzeilen, "Content-Length"), std::to_string(soll.size()));
}
