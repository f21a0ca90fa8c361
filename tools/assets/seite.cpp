#include "seite.hpp"

#include <cctype>

namespace assets_packen {
namespace {

char klein(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool beginnt_ohne_fall(std::string_view text, std::size_t pos, std::string_view muster) {
    if (text.size() - pos < muster.size()) return false;
    for (std::size_t i = 0; i < muster.size(); ++i)
        if (klein(text[pos + i]) != klein(muster[i])) return false;
    return true;
}

std::size_t finde_ohne_fall(std::string_view text, std::string_view muster, std::size_t ab) {
    for (std::size_t i = ab; i + muster.size() <= text.size(); ++i)
        if (beginnt_ohne_fall(text, i, muster)) return i;
    return std::string_view::npos;
}

std::string_view trimme(std::string_view s) {
    const auto leer = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && leer(s.front())) s.remove_prefix(1);
    while (!s.empty() && leer(s.back())) s.remove_suffix(1);
    return s;
}

bool ist_leerzeichen(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Scans a start tag from just after its name to its closing '>'. Returns the position after
// '>' and whether it has a src attribute; npos when the tag never closes.
std::pair<std::size_t, bool> lies_starttag(std::string_view html, std::size_t pos) {
    bool hat_src = false;
    while (pos < html.size()) {
        while (pos < html.size() && (ist_leerzeichen(html[pos]) || html[pos] == '/')) ++pos;
        if (pos >= html.size()) break;
        if (html[pos] == '>') return {pos + 1, hat_src};
        std::size_t name_anfang = pos;
        while (pos < html.size() && !ist_leerzeichen(html[pos]) && html[pos] != '=' &&
               html[pos] != '>' && html[pos] != '/')
            ++pos;
        std::string name;
        for (char c : html.substr(name_anfang, pos - name_anfang)) name += klein(c);
        if (name == "src") hat_src = true;
        while (pos < html.size() && ist_leerzeichen(html[pos])) ++pos;
        if (pos < html.size() && html[pos] == '=') {
            ++pos;
            while (pos < html.size() && ist_leerzeichen(html[pos])) ++pos;
            if (pos < html.size() && (html[pos] == '"' || html[pos] == '\'')) {
                const auto ende = html.find(html[pos], pos + 1);
                if (ende == std::string_view::npos) break;
                pos = ende + 1;
            } else {
                while (pos < html.size() && !ist_leerzeichen(html[pos]) && html[pos] != '>') ++pos;
            }
        }
    }
    return {std::string_view::npos, hat_src};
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
    if (!inhalt.empty() && inhalt.back() != '\n') element += '\n';
    element += "</script>";
    return element;
}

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

std::expected<std::vector<std::string>, std::string> inline_skripte(std::string_view html) {
    std::vector<std::string> skripte;
    std::size_t pos = 0;
    while ((pos = html.find('<', pos)) != std::string_view::npos) {
        if (html.substr(pos, 4) == "<!--") {
            const auto ende = html.find("-->", pos + 4);
            if (ende == std::string_view::npos) break;
            pos = ende + 3;
            continue;
        }
        const bool ist_skript = beginnt_ohne_fall(html, pos, "<script");
        const bool ist_stil = beginnt_ohne_fall(html, pos, "<style");
        const std::size_t namenslaenge = ist_skript ? 7 : 6;
        if ((!ist_skript && !ist_stil) || pos + namenslaenge >= html.size() ||
            !(ist_leerzeichen(html[pos + namenslaenge]) || html[pos + namenslaenge] == '>' ||
              html[pos + namenslaenge] == '/')) {
            ++pos;
            continue;
        }
        const auto [inhalt_anfang, hat_src] = lies_starttag(html, pos + namenslaenge);
        if (inhalt_anfang == std::string_view::npos)
            return std::unexpected("index.html: ein Start-Tag wird nicht geschlossen");
        const auto ende = finde_ohne_fall(html, ist_skript ? "</script" : "</style", inhalt_anfang);
        if (ende == std::string_view::npos)
            return std::unexpected(std::string("index.html: ein <") +
                                   (ist_skript ? "script" : "style") + ">-Element endet nicht");
        if (ist_skript && !hat_src)
            skripte.emplace_back(html.substr(inhalt_anfang, ende - inhalt_anfang));
        pos = ende + 1;
    }
    return skripte;
}

}  // namespace assets_packen
