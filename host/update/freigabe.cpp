/*
 * Turns the text of a release manifest into an offer, into nothing when the offered version is not
 * newer, or into a German error message. `lies_freigabe` drives it: it parses the JSON, reads the
 * descriptive fields through `text_feld` and `datum_von`, compares the versions and only then
 * looks for the package entry. Failures are passed on as values, and `lies_freigabe` puts the same
 * opening words in front of each reason.
 */
#include "update/freigabe.hpp"

#include <nlohmann/json.hpp>

#include <regex>

#include "update/version.hpp"

namespace updater {

namespace {

// An optional field that is absent or null reads as "", so callers cannot tell it from an empty
// text. A required field that is null passes the first check and fails as "kein Text".
std::expected<std::string, std::string> text_feld(const nlohmann::json& objekt, const char* name, bool pflicht) {
    const auto it = objekt.find(name);
    if (it == objekt.end() || (!pflicht && it->is_null())) {
        if (pflicht) return std::unexpected(std::string("„") + name + "“ fehlt");
        return std::string();
    }
    if (!it->is_string()) return std::unexpected(std::string("„") + name + "“ ist kein Text");
    return it->get<std::string>();
}

// An RFC 3339 date and time; its date as written.
std::expected<std::string, std::string> datum_von(const std::string& zeit) {
    static const std::regex RFC3339(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2}):(\d{2})(\.\d+)?([Zz]|[+-]\d{2}:\d{2})$)");
    std::smatch teile;
    if (!std::regex_match(zeit, teile, RFC3339)) {
        return std::unexpected("„pub_date“ ist keine Zeitangabe nach RFC 3339: " + zeit);
    }
    // The pattern has already fixed each of these groups at two digits, so `stoi` can neither
    // throw nor overflow. Second 60 is let through because RFC 3339 allows leap seconds.
    const int monat = std::stoi(teile[2]), tag = std::stoi(teile[3]);
    if (monat < 1 || monat > 12 || tag < 1 || tag > 31 || std::stoi(teile[4]) > 23 || std::stoi(teile[5]) > 59 ||
        std::stoi(teile[6]) > 60) {
        return std::unexpected("„pub_date“ ist keine Zeitangabe nach RFC 3339: " + zeit);
    }
    // The pattern guarantees that the first ten characters are the date. No time zone is applied:
    // "2024-05-01T23:30:00-02:00" gives 2024-05-01, although it is already 2 May in UTC.
    return zeit.substr(0, 10);
}

}  // namespace

std::string_view plattform() {
#if defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__aarch64__)
    return "linux-aarch64";
#elif defined(__i386__)
    return "linux-x86";
#elif defined(__arm__)
    return "linux-arm";
#else
#error "Plattform ohne Update-Schlüssel"
#endif
}

std::expected<std::optional<Angebot>, std::string> lies_freigabe(std::string_view json, std::string_view installiert,
                                                                 std::string_view plattform, std::string_view art,
                                                                 bool nur_diese_art) {
    const auto ungueltig = [](const std::string& grund) {
        return std::unexpected("Die Update-Beschreibung ist ungültig: " + grund);
    };
    // With `false` as third argument the parser reports bad JSON as a discarded value instead of
    // throwing.
    const auto wurzel = nlohmann::json::parse(json, nullptr, false);
    if (wurzel.is_discarded() || !wurzel.is_object()) return ungueltig("kein JSON-Objekt");

    const auto version = text_feld(wurzel, "version", true);
    if (!version) return ungueltig(version.error());
    const auto angeboten = lies_version(*version);
    if (!angeboten) return ungueltig(angeboten.error());
    const auto vorhanden = lies_version(installiert);
    if (!vorhanden) return ungueltig(vorhanden.error());

    Angebot angebot;
    angebot.version = *version;
    angebot.aktuell = std::string(installiert);
    const auto notizen = text_feld(wurzel, "notes", false);
    if (!notizen) return ungueltig(notizen.error());
    angebot.notizen = *notizen;
    const auto zeit = text_feld(wurzel, "pub_date", false);
    if (!zeit) return ungueltig(zeit.error());
    if (!zeit->empty()) {
        const auto datum = datum_von(*zeit);
        if (!datum) return ungueltig(datum.error());
        angebot.datum = *datum;
    }
    // Notes and date are checked before this point, so a malformed one is an error even without an
    // update. The package is looked up after it, so an up-to-date program does not fail over a
    // manifest that has no package for its platform.
    if (vergleiche(*angeboten, *vorhanden) <= 0) return std::optional<Angebot>();

    // The package: the platform entry with the installer kind, then the bare platform, or the
    // manifest's own url and signature.
    const nlohmann::json* eintrag = &wurzel;
    const std::string mit_art = std::string(plattform) + "-" + std::string(art);
    const auto plattformen = wurzel.find("platforms");
    // Without this check a manifest lacking "platforms" would fall through to the top-level url,
    // whose package kind is unknown.
    if (nur_diese_art && plattformen == wurzel.end()) return ungueltig("kein Paket für " + mit_art);
    if (plattformen != wurzel.end()) {
        if (!plattformen->is_object()) return ungueltig("„platforms“ ist kein Objekt");
        // `eintrag` points into `wurzel`, which stays unchanged until the function returns.
        if (const auto it = plattformen->find(mit_art); it != plattformen->end()) {
            eintrag = &*it;
        } else if (nur_diese_art) {
            return ungueltig("kein Paket für " + mit_art);
        } else if (const auto ohne = plattformen->find(std::string(plattform)); ohne != plattformen->end()) {
            eintrag = &*ohne;
        } else {
            return ungueltig("kein Paket für " + mit_art + " oder " + std::string(plattform));
        }
        if (!eintrag->is_object()) return ungueltig("der Eintrag für " + std::string(plattform) + " ist kein Objekt");
    }
    const auto url = text_feld(*eintrag, "url", true);
    if (!url) return ungueltig(url.error());
    const auto signatur = text_feld(*eintrag, "signature", true);
    if (!signatur) return ungueltig(signatur.error());
    angebot.url = *url;
    angebot.signatur = *signatur;
    return std::optional<Angebot>(std::move(angebot));
}

}  // namespace updater
