/*
 * Turns a link into a checked address and a display name. lies_portallink peels off scheme, host
 * and fragment, has parameter decode the query values and hands the address to portaladresse,
 * which takes it apart from the front and builds the normal form from the accepted pieces. Both
 * give up at the first rule that fails. The helpers keep no state, and the views they pass around
 * point into text that must outlive them.
 */
#include "uebergabe/portallink.hpp"

#include <vector>

#include "format/prozent.hpp"
#include "format/utf8.hpp"
#include "uebergabe/url_schema.hpp"

namespace uebergabe {

namespace {

constexpr std::string_view LEER = " \t\r\n\f\v";

char klein(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string klein(std::string_view s) {
    std::string k(s);
    for (char& c : k) c = klein(c);
    return k;
}

std::string_view getrimmt(std::string_view s) {
    const auto anfang = s.find_first_not_of(LEER);
    if (anfang == std::string_view::npos) return {};
    return s.substr(anfang, s.find_last_not_of(LEER) - anfang + 1);
}

bool enthaelt_ohne_gross(std::string_view text, std::string_view teil) {
    // Only the text is lowered, so the part searched for must be given in lower case.
    return klein(text).find(teil) != std::string::npos;
}

// Form decoding of one name or value: "+" is a blank, %XX the byte it names, then text.
std::string form_dekodiert(std::string_view kodiert) {
    std::string mit_blanks(kodiert);
    // Blanks come before the percent decoding, so that an encoded plus survives: "a+b%2Bc" becomes
    // "a b+c".
    for (char& c : mit_blanks)
        if (c == '+') c = ' ';
    return rvformat::als_text(rvformat::prozent_dekodiert(mit_blanks));
}

// The first value of each parameter name in a query, in order of first appearance.
std::optional<std::string> parameter(std::string_view anfrage, std::string_view gesucht) {
    while (!anfrage.empty()) {
        const auto ende = anfrage.find('&');
        const std::string_view paar = anfrage.substr(0, ende);
        anfrage = ende == std::string_view::npos ? std::string_view{} : anfrage.substr(ende + 1);
        // Skips the empty pairs that "a=1&&b=2" or a leading "&" produce.
        if (paar.empty()) continue;
        const auto gleich = paar.find('=');
        const std::string_view name = paar.substr(0, gleich);
        // A name without "=" counts as present with an empty value, which is not the same as a
        // missing parameter.
        const std::string_view wert = gleich == std::string_view::npos ? std::string_view{} : paar.substr(gleich + 1);
        // The name is decoded before it is compared, so "u%72l" also matches "url".
        if (form_dekodiert(name) == gesucht) return form_dekodiert(wert);
    }
    return std::nullopt;
}

// Bytes a URL may not carry as they are: blanks, quotes, angle brackets and everything beyond
// ASCII are written as %XX in the normal form, as browsers do.
std::string kodiert(std::string_view teil) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string aus;
    for (const char zeichen : teil) {
        const auto c = static_cast<unsigned char>(zeichen);
        // "%" is not in the list: escapes already present stay as they are, and encoding twice
        // changes nothing. A blank becomes "%20", the two bytes C3 BC become "%C3%BC".
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '`' || c == '{' || c == '}') {
            aus += '%';
            aus += HEX[c >> 4];
            aus += HEX[c & 0x0F];
        } else {
            aus += zeichen;
        }
    }
    return aus;
}

bool ist_hostzeichen(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// A DNS name or dotted address in lower case: letters, digits, "-", non-empty labels.
bool ist_hostname(std::string_view host) {
    if (host.empty() || host.front() == '.' || host.back() == '.' || host.find("..") != std::string_view::npos)
        return false;
    for (const char c : host)
        if (!ist_hostzeichen(c)) return false;
    return true;
}

bool host_erlaubt(std::string_view schema, std::string_view host, std::string_view endung) {
    if (host == "localhost" || host == "127.0.0.1") return true;
    // The suffix starts with a dot and the host must be longer, so for ".abc.de" the host
    // "x.abc.de" passes, but neither "xabc.de" nor ".abc.de" does. An empty suffix leaves just the
    // two local hosts above.
    return schema == "https" && endung.size() > 1 && endung.front() == '.' && host.size() > endung.size() &&
           host.ends_with(klein(endung));
}

// A path the server resolves to a place below the portal's prefix: once decoded, no segment
// may step out of it, and no encoded separator may become one.
bool pfad_erlaubt(std::string_view pfad) {
    if (!pfad.starts_with(PORTAL_PFAD)) return false;
    if (enthaelt_ohne_gross(pfad, "%2f") || enthaelt_ohne_gross(pfad, "%5c") || enthaelt_ohne_gross(pfad, "%00"))
        return false;
    std::string_view rest = pfad;
    while (!rest.empty()) {
        const auto strich = rest.find('/');
        // Split at the literal "/" first, then decoded, so "%2e%2E" is recognised as "..". Names
        // such as "..." or "a.b" pass.
        const std::string segment = klein(rvformat::prozent_dekodiert(rest.substr(0, strich)));
        if (segment == "." || segment == "..") return false;
        rest = strich == std::string_view::npos ? std::string_view{} : rest.substr(strich + 1);
    }
    return true;
}

}  // namespace

std::optional<std::string> portaladresse(std::string_view adresse, std::string_view endung) {
    adresse = getrimmt(adresse);
    for (const char zeichen : adresse) {
        const auto c = static_cast<unsigned char>(zeichen);
        // Backslashes are refused because some URL parsers read them as "/" and would see a
        // different host or path.
        if (c < 0x20 || c == 0x7F || c == '\\') return std::nullopt;
    }
    const auto schema = url_schema(adresse);
    if (schema != "https" && schema != "http") return std::nullopt;
    // The text is trimmed and free of control characters here, so the scheme starts at offset 0
    // and its length plus the colon is the right cut.
    std::string_view rest = adresse.substr(schema->size() + 1);
    if (!rest.starts_with("//")) return std::nullopt;
    rest.remove_prefix(2);

    const auto autoritaet_ende = rest.find_first_of("/?#");
    const std::string_view autoritaet = rest.substr(0, autoritaet_ende);
    rest = autoritaet_ende == std::string_view::npos ? std::string_view{} : rest.substr(autoritaet_ende);
    // User names are never part of a portal address; "portal@evil" tricks end here.
    if (autoritaet.find('@') != std::string_view::npos) return std::nullopt;
    const auto doppelpunkt = autoritaet.rfind(':');
    // The last colon separates the port. In "a:b:80" the host is "a:b", which ist_hostname
    // refuses, as it does bracketed IPv6 addresses.
    const std::string host = klein(autoritaet.substr(0, doppelpunkt));
    std::string_view port = doppelpunkt == std::string_view::npos ? std::string_view{} : autoritaet.substr(doppelpunkt + 1);
    if (!ist_hostname(host) || !host_erlaubt(*schema, host, endung)) return std::nullopt;
    // At most five digits, which also keeps std::stoul below in range. An empty port, as in
    // "host:", counts as none.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    while (port.size() > 1 && port.front() == '0') port.remove_prefix(1);
    if (!port.empty() && std::stoul(std::string(port)) > 65535) return std::nullopt;
    // Leading zeros are gone by now, so "0443" with https is dropped like "443".
    if ((*schema == "https" && port == "443") || (*schema == "http" && port == "80")) port = {};

    rest = rest.substr(0, rest.find('#'));
    const auto fragezeichen = rest.find('?');
    const std::string pfad = kodiert(rest.substr(0, fragezeichen));
    // The path is checked in the encoded form that is returned. An address without a path fails
    // here, since an empty path lacks the prefix.
    if (!pfad_erlaubt(pfad)) return std::nullopt;

    std::string normal = *schema + "://" + host;
    if (!port.empty()) normal += ":" + std::string(port);
    normal += pfad;
    if (fragezeichen != std::string_view::npos) normal += kodiert(rest.substr(fragezeichen));
    return normal;
}

std::optional<Portallink> lies_portallink(std::string_view link, std::string_view endung) {
    link = getrimmt(link);
    if (url_schema(link) != "rovena") return std::nullopt;
    std::string_view rest = link.substr(std::string_view("rovena:").size());
    constexpr std::string_view HOST = "//oeffnen";
    if (!rest.starts_with(HOST)) return std::nullopt;
    rest.remove_prefix(HOST.size());
    // The host must end here, otherwise "//oeffnenx" would pass as "//oeffnen".
    if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#') return std::nullopt;

    // The fragment goes first, so a "?" behind "#" does not start a query. A "#" or "&" belonging
    // to the address must be encoded in the link.
    rest = rest.substr(0, rest.find('#'));
    const auto fragezeichen = rest.find('?');
    if (fragezeichen == std::string_view::npos) return std::nullopt;
    const std::string_view anfrage = rest.substr(fragezeichen + 1);

    const auto url = parameter(anfrage, "url");
    if (!url) return std::nullopt;
    // The rules apply to the decoded value, the same text the normal form is built from.
    auto adresse = portaladresse(*url, endung);
    if (!adresse) return std::nullopt;

    auto name = parameter(anfrage, "name");
    // A name of nothing but blanks counts as missing; other names keep their surrounding blanks.
    if (!name || getrimmt(*name).empty()) name = std::string(NAME_OHNE_ANGABE);
    return Portallink{std::move(*adresse), std::move(*name)};
}

}  // namespace uebergabe
