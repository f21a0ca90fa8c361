/*
 * Turns the argument list into an Auftrag in a single pass and stops at the first error with a
 * message for the user. Switches without a value are handled first; the others are looked up in
 * MIT_WERT, take the following argument and convert it with the helpers above the loop. Whether a
 * named entry or block exists cannot be told here and is decided when packing.
 */
#include "schalter.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "manifest.hpp"

namespace rv3d {
namespace {

// Accepts decimal digits and nothing else. A sign, a space or a trailing letter as in "12x" leaves
// the parse short of the end, and 18446744073709551616 fails as out of range.
std::expected<std::uint64_t, std::string> zahl(std::string_view schalter, std::string_view text) {
    std::uint64_t wert = 0;
    auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert);
    if (text.empty() || fehler != std::errc{} || ende != text.data() + text.size())
        return std::unexpected(std::string(schalter) + " erwartet eine ganze Zahl ≥ 0, nicht „" +
                               std::string(text) + "“");
    return wert;
}

// NAME:WERT, split at the last colon so that names may contain colons themselves.
std::expected<std::pair<std::string, std::string_view>, std::string> nameUndWert(
    std::string_view schalter, std::string_view text) {
    // "a:b:3" gives the name "a:b" and the value "3"; an empty name or value is refused. The value
    // is a view into the argument, so it lasts no longer than the argument's text.
    auto doppelpunkt = text.rfind(':');
    if (doppelpunkt == std::string_view::npos || doppelpunkt == 0 || doppelpunkt + 1 == text.size())
        return std::unexpected(std::string(schalter) + " erwartet NAME:ZAHL, nicht „" +
                               std::string(text) + "“");
    return std::pair{std::string(text.substr(0, doppelpunkt)), text.substr(doppelpunkt + 1)};
}

// GiB as a whole or decimal number ("5", "4.25"), rounded to whole bytes.
std::expected<std::uint64_t, std::string> gibibyte(std::string_view text) {
    double wert = 0;
    auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert);
    // Written as a negation so that NaN is refused as well. The upper limit rules out infinity and
    // keeps the product near 1.07e15, well within what llround can return.
    if (fehler != std::errc{} || ende != text.data() + text.size() || !(wert > 0) || wert > 1e6)
        return std::unexpected("--sparse erwartet eine Größe in GiB über 0, nicht „" +
                               std::string(text) + "“");
    // "4.25" becomes 4563402752 bytes.
    return static_cast<std::uint64_t>(std::llround(wert * 1073741824.0));
}

// The switches that take a value.
constexpr std::array<std::string_view, 17> MIT_WERT = {
    "--deflate", "--kopf-kaputt", "--extra-abweichend", "--doppelt", "--zu-lang", "--ohne",
    "--digest-gross", "--groesse-falsch", "--format", "--format-version", "--kommentar", "--anhang",
    "--abschneiden", "--verzeichnis-versetzt", "--block-groesse", "--block-kaputt", "--sparse"};

}  // namespace

std::expected<Auftrag, std::string> leseSchalter(std::span<const std::string_view> argumente) {
    Auftrag a;
    std::vector<std::string_view> frei;
    bool nurNamen = false;  // after "--" a folder may begin with "-"
    for (std::size_t i = 0; i < argumente.size(); ++i) {
        std::string_view s = argumente[i];
        // A lone "-" counts as a free argument, not as a switch.
        if (nurNamen || s.size() < 2 || s.front() != '-') {
            frei.push_back(s);
            continue;
        }
        // Everything after it is free, even a text such as "--zip64".
        if (s == "--") { nurNamen = true; continue; }
        // switches without a value
        if (s == "--zip64") { a.zip64 = true; continue; }
        if (s == "--verzeichnis-kaputt") { a.verzeichnisKaputt = true; continue; }
        if (s == "--zip64-kaputt") { a.zip64Kaputt = true; continue; }
        // Of this switch and --format-version, the one given last wins.
        if (s == "--ohne-format-version") { a.formatVersion.reset(); continue; }

        // Checked before the value is fetched, so a mistyped switch at the end is reported as
        // unknown and not as lacking a value.
        if (std::find(MIT_WERT.begin(), MIT_WERT.end(), s) == MIT_WERT.end())
            return std::unexpected("Unbekannter Schalter: " + std::string(s));
        if (i + 1 >= argumente.size()) return std::unexpected(std::string(s) + " braucht einen Wert");
        // The next argument is taken whatever it looks like: after --deflate, "--zip64" is an
        // entry name. Advancing `i` keeps it from being read as a switch again.
        std::string_view w = argumente[++i];
        std::string wert(w);

        // Naming an entry twice has no further effect in the sets; --zu-lang keeps a list because
        // its order decides the order in the container.
        if (s == "--deflate") a.deflate.insert(wert);
        else if (s == "--kopf-kaputt") a.kopfKaputt.insert(wert);
        else if (s == "--extra-abweichend") a.extraAbweichend.insert(wert);
        else if (s == "--doppelt") a.doppelt.insert(wert);
        else if (s == "--zu-lang") a.zuLang.push_back(wert);
        else if (s == "--ohne") a.ohne.insert(wert);
        else if (s == "--digest-gross") a.digestGross.insert(wert);
        else if (s == "--groesse-falsch") a.groesseFalsch.insert(wert);
        else if (s == "--format") a.format = wert;
        else if (s == "--format-version") {
            a.formatVersion = wert;
            // Set anew for each occurrence, so it fits the last version given: "1.0" is written as
            // a number, "1.0-beta" as text. The preset version stays text.
            a.formatVersionZahl = istJsonZahl(wert);
        }
        else if (s == "--kommentar") {
            auto n = zahl(s, w);
            if (!n) return std::unexpected(n.error());
            // The ZIP end record stores the comment length in 16 bits.
            if (*n > 65535) return std::unexpected("--kommentar erlaubt höchstens 65535 Bytes");
            a.kommentar = static_cast<std::uint32_t>(*n);
        } else if (s == "--anhang" || s == "--abschneiden" || s == "--verzeichnis-versetzt" ||
                   s == "--block-groesse") {
            // Zero is fine for the first three and means no effect. A block size of zero is
            // refused because later code divides by it and Blocksummen would make no headway.
            auto n = zahl(s, w);
            if (!n) return std::unexpected(n.error());
            if (s == "--anhang") a.anhang = *n;
            else if (s == "--abschneiden") a.abschneiden = *n;
            else if (s == "--verzeichnis-versetzt") a.verzeichnisVersetzt = *n;
            else if (*n == 0) return std::unexpected("--block-groesse muss größer als 0 sein");
            else a.blockGroesse = *n;
        } else if (s == "--block-kaputt") {
            auto nw = nameUndWert(s, w);
            if (!nw) return std::unexpected(nw.error());
            auto k = zahl(s, nw->second);
            if (!k) return std::unexpected(k.error());
            // Later code subtracts 1 from the number. The upper limit depends on the entry's size
            // and is checked when writing.
            if (*k == 0) return std::unexpected("--block-kaputt zählt Blöcke ab 1");
            a.blockKaputt.push_back({nw->first, *k});
        } else if (s == "--sparse") {
            auto nw = nameUndWert(s, w);
            if (!nw) return std::unexpected(nw.error());
            auto g = gibibyte(nw->second);
            if (!g) return std::unexpected(g.error());
            a.sparse.push_back({nw->first, *g});
        } else {
            return std::unexpected("Unbekannter Schalter: " + std::string(s));
        }
    }
    // Counted after the loop, so folder and target may stand between the switches; their order
    // alone tells them apart.
    if (frei.size() != 2) return std::unexpected("Es braucht genau ein ORDNER und ein ZIEL.");
    a.ordner = std::filesystem::path(frei[0]);
    a.ziel = std::filesystem::path(frei[1]);
    return a;
}

}  // namespace rv3d
