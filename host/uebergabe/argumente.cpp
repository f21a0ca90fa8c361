/*
 * Rewrites a launch's arguments in either direction: file URLs into paths for the process that
 * reads them itself, paths into file URLs for a hand-over.
 */
#include "uebergabe/argumente.hpp"

#include "uebergabe/datei_url.hpp"
#include "uebergabe/url_schema.hpp"

namespace uebergabe {

namespace {

// Other schemes do not count, so a file named "a:b" is still treated as a path.
bool ist_url(const std::string& argument) {
    const auto schema = url_schema(argument);
    return schema == "rovena" || schema == "file";
}

}  // namespace

std::vector<std::string> argumente_fuer_wahl(const std::vector<std::string>& argumente) {
    std::vector<std::string> ergebnis;
    ergebnis.reserve(argumente.size());
    for (const auto& argument : argumente) {
        // A file URL that yields no local path stays as it is, which keeps the number and order of
        // the arguments.
        auto pfad = url_schema(argument) == "file" ? pfad_aus_datei_url(argument) : std::nullopt;
        ergebnis.push_back(pfad ? std::move(*pfad) : argument);
    }
    return ergebnis;
}

std::vector<std::string> als_urls(const std::vector<std::string>& argumente, const std::string& ordner) {
    std::vector<std::string> urls;
    for (const auto& argument : argumente) {
        if (argument.empty() || argument.starts_with('-')) continue;
        if (ist_url(argument)) {
            urls.push_back(argument);
        } else if (argument.starts_with('/')) {
            urls.push_back(datei_url(argument));
        } else {
            std::string pfad = ordner;
            // The slash is added only where it is missing: "b.pdf" in "/tmp" becomes "/tmp/b.pdf",
            // in "/" it becomes "/b.pdf". An empty folder counts as the root.
            if (pfad.empty() || pfad.back() != '/') pfad += '/';
            urls.push_back(datei_url(pfad + argument));
        }
    }
    return urls;
}

}  // namespace uebergabe
