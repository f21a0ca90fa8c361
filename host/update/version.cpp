/*
 * Reads semantic versions and puts them in order. lies_version cuts the text from the back: build
 * metadata at the first "+", then the pre-release at the first "-", then exactly three numbers.
 * Numbers stay strings, so their length has no limit. vergleiche relies on the form lies_version
 * produces, because comparing by length first holds only without leading zeros.
 */
#include "update/version.hpp"

#include <algorithm>

namespace updater {

namespace {

bool nur_ziffern(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool kennungszeichen(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

// Empty pieces are kept, so "1..2" gives "1", "" and "2" and the callers' checks reject the empty
// one. The pieces point into the given text, which must outlive them.
std::vector<std::string_view> teile(std::string_view s, char trenner) {
    std::vector<std::string_view> teile;
    for (;;) {
        const auto stelle = s.find(trenner);
        teile.push_back(s.substr(0, stelle));
        if (stelle == std::string_view::npos) return teile;
        s.remove_prefix(stelle + 1);
    }
}

// Numbers of any length: the shorter is lower, equal lengths compare digit by digit.
int vergleiche_zahl(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// Gives "2" below "11" by length, "11" below "alpha" by kind, and "Beta" below "alpha" by
// character code.
int vergleiche_kennung(const std::string& a, const std::string& b) {
    const bool za = nur_ziffern(a), zb = nur_ziffern(b);
    if (za && zb) return vergleiche_zahl(a, b);
    if (za != zb) return za ? -1 : 1;  // numeric identifiers rank below alphanumeric ones
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

std::expected<Version, std::string> lies_version(std::string_view text) {
    const auto fehler = [&] { return std::unexpected("„" + std::string(text) + "“ ist keine Versionsnummer"); };
    std::string_view rest = text;
    // The metadata goes first because it may itself contain "-": "1.0.0+a-b" has no pre-release.
    if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
        for (const auto kennung : teile(rest.substr(plus + 1), '.')) {
            if (!kennungszeichen(kennung)) return fehler();
        }
        rest = rest.substr(0, plus);
    }
    Version version;
    // Only the first "-" separates; "1.0.0-x-y" has the single identifier "x-y".
    if (const auto minus = rest.find('-'); minus != std::string_view::npos) {
        for (const auto kennung : teile(rest.substr(minus + 1), '.')) {
            if (!kennungszeichen(kennung)) return fehler();
            // Leading zeros are barred for numeric identifiers only: "01" fails, "0" and "0a"
            // pass.
            if (nur_ziffern(kennung) && kennung.size() > 1 && kennung[0] == '0') return fehler();
            version.vorab.emplace_back(kennung);
        }
        rest = rest.substr(0, minus);
    }
    const auto zahlen = teile(rest, '.');
    if (zahlen.size() != 3) return fehler();
    for (const auto zahl : zahlen) {
        if (!nur_ziffern(zahl) || (zahl.size() > 1 && zahl[0] == '0')) return fehler();
    }
    version.major = zahlen[0];
    version.minor = zahlen[1];
    version.patch = zahlen[2];
    return version;
}

int vergleiche(const Version& a, const Version& b) {
    // The first differing number decides: 1.10.0 is above 1.9.9, since "10" is longer than "9".
    for (const auto& [x, y] : {std::pair{&a.major, &b.major}, {&a.minor, &b.minor}, {&a.patch, &b.patch}}) {
        if (const int c = vergleiche_zahl(*x, *y)) return c;
    }
    // A release ranks above its pre-releases.
    if (a.vorab.empty() || b.vorab.empty()) return a.vorab.empty() == b.vorab.empty() ? 0 : (a.vorab.empty() ? 1 : -1);
    // Shared positions decide first; if they are all equal, more identifiers rank higher, so
    // 1.0.0-alpha is below 1.0.0-alpha.1.
    const auto n = std::min(a.vorab.size(), b.vorab.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (const int c = vergleiche_kennung(a.vorab[i], b.vorab[i])) return c;
    }
    return a.vorab.size() == b.vorab.size() ? 0 : (a.vorab.size() < b.vorab.size() ? -1 : 1);
}

}  // namespace updater
