/*
 * Decides the answer to one parsed request in a fixed order: the Host check, the optional Origin
 * check, the endpoint below the prefix, the page, and last a 404. Both checks come before the
 * routing, so a refused request reaches neither endpoint nor page. They compare lowercased copies
 * with exact strings built from the port, so another port fails just like another name.
 */
#include "dienst/beantworte.hpp"

#include <algorithm>
#include <cctype>

#include "http/fehlerantwort.hpp"
#include "dienst/seite.hpp"

namespace dienst {
namespace {

std::string klein(std::string_view s) {
    std::string aus(s);
    std::transform(aus.begin(), aus.end(), aus.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return aus;
}

}  // namespace

bool host_erlaubt(const std::string* host, std::uint16_t port) {
    if (!host) return false;
    const std::string wert = klein(*host);
    const std::string p = std::to_string(port);
    if (wert == "127.0.0.1:" + p || wert == "localhost:" + p) return true;
    // Browsers leave out the default port.
    return port == 80 && (wert == "127.0.0.1" || wert == "localhost");
}

bool herkunft_erlaubt(const std::string* herkunft, std::uint16_t port) {
    // Absence passes here, unlike a missing Host, since browsers send no Origin with plain
    // navigation.
    if (!herkunft) return true;
    const std::string wert = klein(*herkunft);
    const std::string p = std::to_string(port);
    if (wert == "http://127.0.0.1:" + p || wert == "http://localhost:" + p) return true;
    return port == 80 && (wert == "http://127.0.0.1" || wert == "http://localhost");
}

http::Antwort beantworte(const http::Anfrage& anfrage, const Einstellungen& einstellungen,
                         std::uint16_t port) {
    if (!host_erlaubt(http::kopfwert(anfrage.kopfzeilen, "Host"), port))
        return http::fehlerantwort(403, "Zugriff verweigert: unbekannter Host");
    if (einstellungen.nur_eigene_herkunft &&
        !herkunft_erlaubt(http::kopfwert(anfrage.kopfzeilen, "Origin"), port))
        return http::fehlerantwort(403, "Zugriff verweigert: fremde Herkunft");

    const std::string& ziel = anfrage.pfad;
    const std::string& praefix = einstellungen.praefix;
    // With "/rv" as prefix, "/rv/index" goes on as "/index", while "/rv" and "/rvx/a" fall
    // through.
    if (ziel.size() > praefix.size() && ziel.starts_with(praefix) && ziel[praefix.size()] == '/') {
        http::Anfrage weiter = anfrage;
        weiter.pfad.erase(0, praefix.size());
        return einstellungen.endpunkt(weiter);
    }
    if (einstellungen.seite) {
        // Without a query find_first_of gives npos, and substr then keeps the whole target.
        const auto pfad = std::string_view(ziel).substr(0, ziel.find_first_of("?#"));
        return liefere_seite(anfrage.methode, pfad, einstellungen.richtlinie ? einstellungen.richtlinie(port) : "");
    }
    return http::fehlerantwort(404, "Unbekannte Adresse");
}

}  // namespace dienst
