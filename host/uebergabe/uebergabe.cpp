/*
 * Goes through the list twice, so a link at the end still beats a file at the front; with neither,
 * the result is empty.
 */
#include "uebergabe/uebergabe.hpp"

#include "uebergabe/datei_url.hpp"
#include "uebergabe/url_schema.hpp"

namespace uebergabe {

std::optional<Uebergabe> waehle_uebergabe(const std::vector<std::string>& urls) {
    for (const auto& url : urls) {
        if (url_schema(url) == "rovena") return Uebergabe{Uebergabe::Art::Link, url_normal(url), {}};
    }
    for (const auto& url : urls) {
        if (auto pfad = pfad_aus_datei_url(url)) {
            // Derived before the path is moved away below.
            std::string name = anzeigename(*pfad);
            return Uebergabe{Uebergabe::Art::Datei, std::move(*pfad), std::move(name)};
        }
    }
    return std::nullopt;
}

}  // namespace uebergabe
