/*
 * Parses a request head and tells from the result whether the connection stays open.
 * lies_anfragekopf works through the head as a shrinking view, first the request line, then one
 * field per pass, and stops at the first violation with the status to send. bediene_anfrage ends
 * the connection after such an error, so halte_offen sees only heads that parsed.
 */
#include "dienst/http_anfrage.hpp"

#include <algorithm>
#include <cctype>

namespace dienst {
namespace {

bool ist_token_zeichen(char c) {
    // The cast is needed because std::isalnum is undefined for negative values, which bytes from
    // 0x80 up become where char is signed.
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

std::string_view trimme(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Whether all fields of this name carry the same value.
bool einig(const http::Kopfzeilen& kopfzeilen, std::string_view name) {
    // For an absent name the range is empty, and all_of is true without touching anfang.
    const auto [anfang, ende] = kopfzeilen.equal_range(name);
    return std::all_of(anfang, ende, [&](const auto& feld) { return feld.second == anfang->second; });
}

}  // namespace

std::expected<http::Anfrage, int> lies_anfragekopf(std::string_view kopf) {
    if (kopf.size() > KOPF_HOECHSTENS) return std::unexpected(431);
    // Empty lines before the request line are tolerated, as clients may send them after a body.
    while (kopf.starts_with("\r\n")) kopf.remove_prefix(2);

    http::Anfrage anfrage;
    auto zeilenende = kopf.find("\r\n");
    const std::string_view erste = kopf.substr(0, zeilenende);
    kopf = zeilenende == std::string_view::npos ? std::string_view{} : kopf.substr(zeilenende + 2);

    const auto leer1 = erste.find(' ');
    // The request line needs exactly two spaces: "GET /a HTTP/1.1" gives leer1 = 3 and leer2 = 6,
    // so the target is the two characters from 4.
    const auto leer2 = leer1 == std::string_view::npos ? leer1 : erste.find(' ', leer1 + 1);
    if (leer2 == std::string_view::npos || erste.find(' ', leer2 + 1) != std::string_view::npos)
        return std::unexpected(400);
    const auto methode = erste.substr(0, leer1);
    const auto ziel = erste.substr(leer1 + 1, leer2 - leer1 - 1);
    const auto version = erste.substr(leer2 + 1);
    if (methode.empty() || !std::all_of(methode.begin(), methode.end(), ist_token_zeichen))
        return std::unexpected(400);
    if (ziel.empty() || ziel.front() != '/') return std::unexpected(400);
    // Read as unsigned, bytes from 0x80 up pass; a signed char would put them below 0x20.
    for (unsigned char c : ziel)
        if (c <= 0x20 || c == 0x7f) return std::unexpected(400);
    if (version == "HTTP/1.1")
        anfrage.version = 11;
    else if (version == "HTTP/1.0")
        anfrage.version = 10;
    else if (version.starts_with("HTTP/"))
        return std::unexpected(505);
    else
        return std::unexpected(400);
    anfrage.methode = methode;
    anfrage.pfad = ziel;

    while (!kopf.empty()) {
        zeilenende = kopf.find("\r\n");
        const std::string_view zeile = kopf.substr(0, zeilenende);
        // lies_kopf cuts the head before its closing empty line, so the last field has no line end
        // and leaves an empty view, which ends the loop.
        kopf = zeilenende == std::string_view::npos ? std::string_view{} : kopf.substr(zeilenende + 2);
        const auto doppelpunkt = zeile.find(':');
        if (doppelpunkt == std::string_view::npos || doppelpunkt == 0) return std::unexpected(400);
        const auto name = zeile.substr(0, doppelpunkt);
        // Folded lines and white space before the colon are ambiguous between parsers.
        if (!std::all_of(name.begin(), name.end(), ist_token_zeichen)) return std::unexpected(400);
        // Only the first colon separates: "Host: localhost:80" keeps "localhost:80" as its value.
        const auto wert = trimme(zeile.substr(doppelpunkt + 1));
        for (unsigned char c : wert)
            if ((c < 0x20 && c != '\t') || c == 0x7f) return std::unexpected(400);
        anfrage.kopfzeilen.emplace(std::string(name), std::string(wert));
        // Two Host fields could make the Host check and the rest disagree; two lengths that
        // differ leave open where this request ends and the next begins.
        if (anfrage.kopfzeilen.count("Host") > 1) return std::unexpected(400);
        // The text is compared, not the number: "5" twice passes, "5" with "05" does not.
        if (!einig(anfrage.kopfzeilen, "Content-Length")) return std::unexpected(400);
    }
    return anfrage;
}

bool halte_offen(const http::Anfrage& anfrage) {
    const std::string* verbindung = http::kopfwert(anfrage.kopfzeilen, "Connection");
    std::string wert = verbindung ? *verbindung : "";
    std::transform(wert.begin(), wert.end(), wert.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Without a Connection field the version decides: 1.0 closes, 1.1 stays open.
    if (anfrage.version == 10) return wert.find("keep-alive") != std::string::npos;
    return wert.find("close") == std::string::npos;
}

}  // namespace dienst
