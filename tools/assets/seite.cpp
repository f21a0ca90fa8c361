/*
 * Assembles index.html as text and reads back which scripts it contains. kern_skript wraps the
 * core in a script element, which setze_kern_ein puts in place of a marker line, while
 * setze_version_ein fills in the version. On the finished page, skripte makes one pass over the
 * markup with lies_starttag, and inline_skripte and modul_skripte each filter that result by
 * whether a src attribute is present. Nothing here touches files or keeps state; errors go back to
 * the caller as std::unexpected texts.
 */
#include "seite.hpp"

#include <cctype>
#include <optional>

namespace assets_packen {
namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// UTF-8 bytes become where char is signed.
char klein(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Requires pos <= text.size(), otherwise the subtraction wraps around and the length check passes
// wrongly.
bool beginnt_ohne_fall(std::string_view text, std::size_t pos, std::string_view muster) {
    if (text.size() - pos < muster.size()) return false;
    for (std::size_t i = 0; i < muster.size(); ++i)
        if (klein(text[pos + i]) != klein(muster[i])) return false;
    return true;
}

// Returns the first match at or after ab, or npos. The loop bound keeps the whole pattern inside
// the text, so a start beyond the end simply finds nothing.
std::size_t finde_ohne_fall(std::string_view text, std::string_view muster, std::size_t ab) {
    for (std::size_t i = ab; i + muster.size() <= text.size(); ++i)
        if (beginnt_ohne_fall(text, i, muster)) return i;
    return std::string_view::npos;
}

// Returns a view into the caller's text, not a copy, so it is valid only as long as that text.
std::string_view trimme(std::string_view s) {
    const auto leer = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && leer(s.front())) s.remove_prefix(1);
    while (!s.empty() && leer(s.back())) s.remove_suffix(1);
    return s;
}

bool ist_leerzeichen(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

struct Starttag {
    std::size_t ende;                // position after '>'; npos when the tag never closes
    // No value marks an inline script. An empty string still means the attribute is there, so such
    // a script is not treated as inline.
    std::optional<std::string> src;  // the src attribute's value, when there is one
};

// Scans a start tag from just after its name to its closing '>'.
Starttag lies_starttag(std::string_view html, std::size_t pos) {
    std::optional<std::string> src;
    while (pos < html.size()) {
        while (pos < html.size() && (ist_leerzeichen(html[pos]) || html[pos] == '/')) ++pos;
        if (pos >= html.size()) break;
        if (html[pos] == '>') return {pos + 1, src};
        std::size_t name_anfang = pos;
        while (pos < html.size() && !ist_leerzeichen(html[pos]) && html[pos] != '=' &&
               html[pos] != '>' && html[pos] != '/')
            ++pos;
        std::string name;
        for (char c : html.substr(name_anfang, pos - name_anfang)) name += klein(c);
        // Set as soon as the name is seen, so a bare src without "=" also counts as present. A
        // value found below replaces the empty string.
        if (name == "src") src = "";
        while (pos < html.size() && ist_leerzeichen(html[pos])) ++pos;
        if (pos < html.size() && html[pos] == '=') {
            ++pos;
            while (pos < html.size() && ist_leerzeichen(html[pos])) ++pos;
            std::size_t wert_anfang = pos;
            if (pos < html.size() && (html[pos] == '"' || html[pos] == '\'')) {
                // A quoted value runs to the same quote character, so a ">" inside it does not end
                // the tag: in src="a>b" the value is a>b.
                const auto ende = html.find(html[pos], pos + 1);
                // An unclosed quote leaves the loop and is reported like a tag without ">", with
                // npos as its end.
                if (ende == std::string_view::npos) break;
                wert_anfang = pos + 1;
                pos = ende + 1;
                if (name == "src") src = std::string(html.substr(wert_anfang, ende - wert_anfang));
            } else {
                while (pos < html.size() && !ist_leerzeichen(html[pos]) && html[pos] != '>') ++pos;
                if (name == "src") src = std::string(html.substr(wert_anfang, pos - wert_anfang));
            }
        }
    }
    return {std::string_view::npos, src};
}

}  // namespace

std::expected<std::string, std::string> kern_skript(std::string_view name, std::string_view inhalt) {
    // The HTML parser ends a script element at the first "</script", whatever the
    // JavaScript around it means; the rest of the core would become page text.
    if (finde_ohne_fall(inhalt, "</script", 0) != std::string_view::npos)
        return std::unexpected(std::string(name) + " enthält \"</script\" und würde das eingebettete "
                                                   "Skript vorzeitig beenden (als \"<\\/script\" schreiben)");
    std::string element = "<script>\n";
    element += inhalt;
    // Puts the end tag on a line of its own without doubling an existing newline: "a();" and
    // "a();\n" both give "<script>\na();\n</script>".
    if (!inhalt.empty() && inhalt.back() != '\n') element += '\n';
    element += "</script>";
    return element;
}

// Replaces every occurrence of the marker; without one the text comes back unchanged. The search
// goes on behind the marker, so inserted version text is not searched again.
std::string setze_version_ein(std::string_view html, std::string_view version) {
    std::string ergebnis;
    std::size_t pos = 0;
    for (auto stelle = html.find(VERSION_MARKE); stelle != std::string_view::npos;
         stelle = html.find(VERSION_MARKE, pos)) {
        ergebnis += html.substr(pos, stelle - pos);
        ergebnis += version;
        pos = stelle + VERSION_MARKE.size();
    }
    ergebnis += html.substr(pos);
    return ergebnis;
}

// Works line by line: only a line that consists of the marker, apart from surrounding blanks, is
// replaced. Exactly one such line must exist, so a page without the core or with two copies is an
// error.
std::expected<std::string, std::string> setze_kern_ein(std::string_view html,
                                                        std::string_view skript_element) {
    std::string ergebnis;
    int treffer = 0;
    std::size_t pos = 0;
    while (pos < html.size()) {
        auto umbruch = html.find('\n', pos);
        const std::size_t ende = umbruch == std::string_view::npos ? html.size() : umbruch + 1;
        const std::string_view zeile = html.substr(pos, ende - pos);
        if (trimme(zeile) == KERN_MARKE) {
            ++treffer;
            ergebnis += skript_element;
            // The element replaces the line together with its indentation, and only the newline is
            // restored. zeile holds at least one character here, so back() is valid.
            if (zeile.back() == '\n') ergebnis += '\n';
        } else {
            ergebnis += zeile;
        }
        pos = ende;
    }
    if (treffer == 0)
        return std::unexpected("index.html enthält keine Zeile " + std::string(KERN_MARKE));
    if (treffer > 1)
        return std::unexpected("index.html enthält die Zeile " + std::string(KERN_MARKE) + " " +
                               std::to_string(treffer) + "-mal, erwartet einmal");
    return ergebnis;
}

std::expected<std::vector<Skript>, std::string> skripte(std::string_view html) {
    std::vector<Skript> skripte;
    std::size_t pos = 0;
    while ((pos = html.find('<', pos)) != std::string_view::npos) {
        // Comments are skipped whole, so a script tag that is commented out yields neither a hash
        // nor a module.
        if (html.substr(pos, 4) == "<!--") {
            const auto ende = html.find("-->", pos + 4);
            // A comment that never closes swallows the rest of the page; the scripts found before
            // it are still returned.
            if (ende == std::string_view::npos) break;
            pos = ende + 3;
            continue;
        }
        const bool ist_skript = beginnt_ohne_fall(html, pos, "<script");
        const bool ist_stil = beginnt_ohne_fall(html, pos, "<style");
        const std::size_t namenslaenge = ist_skript ? 7 : 6;
        // The character after the name must end it, so "<scripts>" does not count as a script. The
        // length is tested first, which keeps the index within the text.
        if ((!ist_skript && !ist_stil) || pos + namenslaenge >= html.size() ||
            !(ist_leerzeichen(html[pos + namenslaenge]) || html[pos + namenslaenge] == '>' ||
              html[pos + namenslaenge] == '/')) {
            ++pos;
            continue;
        }
        const auto [inhalt_anfang, src] = lies_starttag(html, pos + namenslaenge);
        if (inhalt_anfang == std::string_view::npos)
            return std::unexpected("index.html: ein Start-Tag wird nicht geschlossen");
        // The content is raw text up to its own end tag, so a "<" within JavaScript or CSS is not
        // taken for markup. Styles are walked through for this reason alone and not recorded.
        const auto ende = finde_ohne_fall(html, ist_skript ? "</script" : "</style", inhalt_anfang);
        if (ende == std::string_view::npos)
            return std::unexpected(std::string("index.html: ein <") +
                                   (ist_skript ? "script" : "style") + ">-Element endet nicht");
        if (ist_skript) skripte.push_back({src, std::string(html.substr(inhalt_anfang, ende - inhalt_anfang))});
        // Continues just behind the "<" of the end tag, so the next search does not find that tag
        // again.
        pos = ende + 1;
    }
    return skripte;
}

// Returns the contents in page order and byte for byte, including the newline right after
// "<script>". packe hashes exactly these strings, so trimming them here would change the hashes.
std::expected<std::vector<std::string>, std::string> inline_skripte(std::string_view html) {
    auto alle = skripte(html);
    if (!alle) return std::unexpected(alle.error());
    std::vector<std::string> inhalte;
    for (auto& s : *alle)
        if (!s.src) inhalte.push_back(std::move(s.inhalt));
    return inhalte;
}

// Returns bare file names in page order, so "/app.js" becomes "app.js". One unsuitable src fails
// the whole call instead of being skipped.
std::expected<std::vector<std::string>, std::string> modul_skripte(std::string_view html) {
    auto alle = skripte(html);
    if (!alle) return std::unexpected(alle.error());
    std::vector<std::string> namen;
    for (const auto& s : *alle) {
        if (!s.src) continue;
        const std::string& src = *s.src;
        // Only "/name.js" of page/ itself: the list must not reach other files.
        const std::string name = src.starts_with('/') ? src.substr(1) : "";
        // A src without the leading slash has become empty above and is refused here, as are
        // "/x/app.js", "/app.js?v=1" and "/.js".
        if (name.empty() || !name.ends_with(".js") || name.find('/') != std::string::npos ||
            name.find('\\') != std::string::npos || name.starts_with('.'))
            return std::unexpected("index.html: Modulskript \"" + src + "\" ist kein /NAME.js in page/");
        namen.push_back(name);
    }
    return namen;
}

}  // namespace assets_packen
