// assets-packen SEITE KERN.js MODULE PDFJS AUSGABE.cpp VERSION
// Build-time program: turns page/, the bundled core, the bundled feature modules (MODULE holds
// one NAME.js per entry of index.html's module list) and the pdfjs-dist package into the
// embedded asset table.
#include <brotli/decode.h>
#include <brotli/encode.h>
#include <sodium.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <nlohmann/json.hpp>
#include <sstream>

#include "seite.hpp"
#include "tabelle_quelltext.hpp"

namespace fs = std::filesystem;
using assets_packen::Gepackt;

namespace {

// Compared as an exact string with the version field of the package's package.json, so moving to
// another pdfjs-dist release means changing this constant too.
constexpr std::string_view PDFJS_VERSION = "4.10.38";

// Each name is used twice, as a file under the package's standard_fonts folder and as the end of
// its path in the table. A name the package lacks stops the whole run, because lies throws.
constexpr const char* STANDARDSCHRIFTEN[] = {
    "FoxitDingbats.pfb",       "FoxitFixed.pfb",          "FoxitFixedBold.pfb",
    "FoxitFixedBoldItalic.pfb", "FoxitFixedItalic.pfb",   "FoxitSerif.pfb",
    "FoxitSerifBold.pfb",      "FoxitSerifBoldItalic.pfb", "FoxitSerifItalic.pfb",
    "FoxitSymbol.pfb",         "LICENSE_FOXIT",           "LICENSE_LIBERATION",
    "LiberationSans-Bold.ttf", "LiberationSans-BoldItalic.ttf", "LiberationSans-Italic.ttf",
    "LiberationSans-Regular.ttf"};

// Not derived from std::exception, which is why main catches it in a handler of its own.
struct Fehler {
    std::string text;
};

// Reads the file byte for byte; binary mode keeps line endings as they are, which matters because
// the contents are hashed later. An empty file gives an empty string, not an error.
std::string lies(const fs::path& pfad) {
    std::ifstream ein(pfad, std::ios::binary);
    if (!ein) throw Fehler{"Eingabe fehlt oder ist nicht lesbar: " + pfad.string()};
    std::ostringstream puffer;
    puffer << ein.rdbuf();
    if (ein.bad()) throw Fehler{"Lesen fehlgeschlagen: " + pfad.string()};
    return puffer.str();
}

// Turns the error of an std::expected into a Fehler, so that packe can be written as a straight
// sequence. The value is returned by value, which lets callers loop directly over the result.
template <class T>
T pruefe(std::expected<T, std::string> wert) {
    if (!wert) throw Fehler{wert.error()};
    return std::move(*wert);
}

// Decides by the path in the table, not by the source file: pdf.min.mjs counts as text because it
// is stored as pdf.min.js. LICENSE_FOXIT matches only through the search for "LICENSE_", while
// .pfb and .ttf files fall through to generic mode.
bool ist_text(std::string_view pfad) {
    return pfad.ends_with(".html") || pfad.ends_with(".js") || pfad.ends_with(".txt") || pfad.ends_with(".svg") ||
           pfad.ends_with("LICENSE") || pfad.find("LICENSE_") != std::string_view::npos;
}

std::string komprimiere(const std::string& roh, bool text) {
    std::string aus(BrotliEncoderMaxCompressedSize(roh.size()) + 16, '\0');
    // In and out value: the encoder reads the buffer's capacity from it and leaves the compressed
    // length there, to which the buffer is then cut.
    std::size_t laenge = aus.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW,
                               text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC, roh.size(),
                               reinterpret_cast<const uint8_t*>(roh.data()), &laenge,
                               reinterpret_cast<uint8_t*>(aus.data())))
        throw Fehler{"Brotli-Kompression fehlgeschlagen"};
    aus.resize(laenge);
    return aus;
}

// Whether stored bytes really are this content: a damaged store must not reach the program.
bool entpackt_zu(const std::string& gepackt, const std::string& roh) {
    // The buffer has exactly the expected size, so a stream that unpacks to more cannot end in
    // success, and a shorter one fails the length comparison.
    std::string inhalt(roh.size(), '\0');
    std::size_t laenge = inhalt.size();
    return BrotliDecoderDecompress(gepackt.size(), reinterpret_cast<const uint8_t*>(gepackt.data()),
                                   &laenge, reinterpret_cast<uint8_t*>(inhalt.data())) ==
               BROTLI_DECODER_RESULT_SUCCESS &&
           laenge == roh.size() && inhalt == roh;
}

// Name of a compressed content in the store: its hash and how it was compressed.
std::string ablagename(const std::string& roh, bool text) {
    // The hash covers the uncompressed content, so a stored result can be looked up without
    // compressing first. The suffix keeps the two modes apart: the same bytes packed as text and
    // as generic data get two entries.
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(roh.data()), roh.size());
    char hex[2 * sizeof hash + 1];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    return std::string(hex) + (text ? ".t" : ".g") + ".br";
}

// Compressing pdf.js at the highest quality takes seconds; it never changes, while the page
// changes all the time. Results are kept beside the output, keyed by the content's hash.
std::string komprimiere_mit_ablage(const std::string& roh, bool text, const fs::path& ablage) {
    const fs::path datei = ablage / ablagename(roh, text);
    std::error_code fehler;
    if (fs::is_regular_file(datei, fehler)) {
        std::ifstream ein(datei, std::ios::binary);
        std::ostringstream puffer;
        puffer << ein.rdbuf();
        // An unreadable or damaged entry is not an error; control falls through, compresses again
        // and replaces it.
        if (ein && entpackt_zu(puffer.str(), roh)) return puffer.str();
    }
    std::string gepackt = komprimiere(roh, text);
    fs::create_directories(ablage, fehler);
    const fs::path teil = datei.string() + ".teil";
    {
        std::ofstream aus(teil, std::ios::binary | std::ios::trunc);
        aus << gepackt;
        if (!aus) return gepackt;  // a cache that cannot be written only costs time
    }
    // A failed rename is ignored as well, since the result is already in memory.
    fs::rename(teil, datei, fehler);
    return gepackt;
}

// Keeps only what this run used, so that old page versions do not pile up.
void raeume_ablage_auf(const fs::path& ablage, const std::vector<std::pair<std::string, std::string>>& roh) {
    std::set<std::string> benutzt;
    // Must derive names from the same path and content as the compression step, or entries just
    // written would be deleted. Everything else in the folder goes, including leftover .teil
    // files.
    for (const auto& [pfad, inhalt] : roh) benutzt.insert(ablagename(inhalt, ist_text(pfad)));
    std::error_code fehler;
    for (const auto& eintrag : fs::directory_iterator(ablage, fehler))
        if (!benutzt.contains(eintrag.path().filename().string())) fs::remove(eintrag.path(), fehler);
}

std::string sha256_base64(const std::string& text) {
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    // The 32 hash bytes become 44 characters including padding, and the length macro also counts
    // the terminating zero.
    char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(b64, sizeof b64, hash, sizeof hash, sodium_base64_VARIANT_ORIGINAL);
    return b64;
}

void pruefe_pdfjs_version(const fs::path& pdfjs) {
    // With exceptions switched off, broken JSON yields a discarded value that is no object, so it
    // ends up as "unbekannt" and is reported as a version mismatch.
    const auto paket = nlohmann::json::parse(lies(pdfjs / "package.json"), nullptr, false);
    const std::string version =
        paket.is_object() && paket.contains("version") && paket["version"].is_string()
            ? paket["version"].get<std::string>()
            : "unbekannt";
    if (version != PDFJS_VERSION)
        throw Fehler{"pdfjs-dist hat Version " + version + ", erwartet " +
                     std::string(PDFJS_VERSION) + " (scripts/setup ausführen)"};
}

std::string baue_index(const fs::path& seite, const fs::path& kern, std::string_view version) {
    const auto element = pruefe(assets_packen::kern_skript(kern.string(), lies(kern)));
    // The version goes in before the core does, so the replacement only ever sees the page's own
    // text and cannot alter the core script.
    const auto html = assets_packen::setze_version_ein(lies(seite / "index.html"), version);
    return pruefe(assets_packen::setze_kern_ein(html, element));
}

void schreibe(const fs::path& ziel, const std::string& inhalt) {
    fs::create_directories(ziel.parent_path());
    // Writing beside the target and renaming at the end means a failed write leaves the previous
    // output untouched.
    const fs::path teil = ziel.string() + ".teil";
    {
        std::ofstream aus(teil, std::ios::binary | std::ios::trunc);
        aus << inhalt;
        // Forces buffered data out before the check, so that a full disk shows up here and not
        // unnoticed in the destructor.
        aus.flush();
        if (!aus) throw Fehler{"Schreiben fehlgeschlagen: " + teil.string()};
    }
    fs::rename(teil, ziel);
}

void packe(const fs::path& seite, const fs::path& kern, const fs::path& module, const fs::path& pdfjs,
           const fs::path& ausgabe, std::string_view version) {
    // Has to come before the first hash. Only negative values are failures; 1 means the library
    // was already initialised.
    if (sodium_init() < 0) throw Fehler{"libsodium lässt sich nicht initialisieren"};
    if (!fs::is_directory(pdfjs))
        throw Fehler{"Eingabe fehlt: " + pdfjs.string() + " (scripts/setup ausführen)"};
    pruefe_pdfjs_version(pdfjs);

    std::vector<std::pair<std::string, std::string>> roh;  // path, content
    // The module list, the inline script hashes and the embedded page all come from this one
    // string. Changing the page after this point would leave the hashes not matching it.
    const std::string index = baue_index(seite, kern, version);
    roh.emplace_back("/index.html", index);
    for (const auto& modul : pruefe(assets_packen::modul_skripte(index)))
        roh.emplace_back("/" + modul, lies(module / modul));
    // The application's icon (the desktop's own, linked into page/), so that a browser asks for
    // it instead of a /favicon.ico that is not there.
    roh.emplace_back("/favicon.svg", lies(seite / "favicon.svg"));
    roh.emplace_back("/pdfjs/pdf.min.js", lies(pdfjs / "legacy/build/pdf.min.mjs"));
    roh.emplace_back("/pdfjs/pdf.worker.min.js", lies(pdfjs / "legacy/build/pdf.worker.min.mjs"));
    roh.emplace_back("/pdfjs/LICENSE", lies(pdfjs / "LICENSE"));
    roh.emplace_back("/pdfjs/HERKUNFT.txt", lies(seite / "pdfjs/HERKUNFT.txt"));
    for (const char* schrift : STANDARDSCHRIFTEN)
        roh.emplace_back(std::string("/pdfjs/standard_fonts/") + schrift,
                         lies(pdfjs / "standard_fonts" / schrift));

    std::vector<std::string> hashes;
    for (const auto& skript : pruefe(assets_packen::inline_skripte(index)))
        hashes.push_back(sha256_base64(skript));

    const fs::path ablage = ausgabe.parent_path() / "brotli-ablage";
    std::vector<Gepackt> gepackt;
    // Entries keep the order of roh, and each carries its uncompressed size next to the packed
    // bytes.
    for (const auto& [pfad, inhalt] : roh)
        gepackt.push_back({pfad, komprimiere_mit_ablage(inhalt, ist_text(pfad), ablage), inhalt.size()});
    schreibe(ausgabe, assets_packen::tabelle_quelltext(std::move(gepackt), hashes));
    // Runs last, so a run that throws earlier leaves the store as it was, apart from new entries.
    raeume_ablage_auf(ablage, roh);
}

}  // namespace

int main(int argc, char** argv) {
    // The program name plus six arguments. A wrong call returns 2, a failed run returns 1.
    if (argc != 7) {
        std::cerr << "Aufruf: assets-packen SEITENORDNER KERNSKRIPT MODULORDNER PDFJS-ORDNER AUSGABE.cpp VERSION\n";
        return 2;
    }
    try {
        packe(argv[1], argv[2], argv[3], argv[4], argv[5], argv[6]);
    } catch (const Fehler& f) {
        std::cerr << "assets-packen: " << f.text << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "assets-packen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
