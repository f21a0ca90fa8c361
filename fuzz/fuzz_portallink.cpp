// Any link from outside, and any address a redirect names: whatever the link rules let through
// is an address in normal form that the rules let through again unchanged, on an allowed host,
// with a path that stays below the portal's prefix once a server has decoded it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "format/prozent.hpp"
#include "format/utf8.hpp"
#include "uebergabe/portallink.hpp"

namespace {

constexpr std::string_view ENDUNG = RV_PORTAL_ENDUNG;

std::string klein(std::string_view s) {
    std::string aus(s);
    for (char& c : aus)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return aus;
}

void pruefe_adresse(const std::string& adresse) {
    if (uebergabe::portaladresse(adresse, ENDUNG) != adresse) __builtin_trap();
    for (const char zeichen : adresse) {
        const auto c = static_cast<unsigned char>(zeichen);
        if (c <= 0x20 || c >= 0x7F || c == '\\' || c == '#') __builtin_trap();
    }
    const bool https = adresse.starts_with("https://");
    if (!https && !adresse.starts_with("http://")) __builtin_trap();
    const std::string_view rest = std::string_view(adresse).substr(https ? 8 : 7);
    const auto pfad_anfang = rest.find('/');
    if (pfad_anfang == std::string_view::npos) __builtin_trap();
    const std::string_view autoritaet = rest.substr(0, pfad_anfang);
    if (autoritaet.find('@') != std::string_view::npos || autoritaet.find('?') != std::string_view::npos) __builtin_trap();
    const std::string_view host = autoritaet.substr(0, autoritaet.find(':'));
    const bool lokal = host == "localhost" || host == "127.0.0.1";
    if (!lokal && !(https && host.size() > ENDUNG.size() && host.ends_with(ENDUNG))) __builtin_trap();

    std::string_view pfad = rest.substr(pfad_anfang);
    pfad = pfad.substr(0, pfad.find('?'));
    if (!pfad.starts_with(uebergabe::PORTAL_PFAD)) __builtin_trap();
    const std::string pfad_klein = klein(pfad);
    for (const std::string_view verboten : {"%2f", "%5c", "%00"})
        if (pfad_klein.find(verboten) != std::string::npos) __builtin_trap();
    // Decoded as a server does it: no segment steps up or stays in place.
    const std::string dekodiert = rvformat::prozent_dekodiert(pfad);
    for (std::size_t anfang = 0; anfang <= dekodiert.size();) {
        const auto ende = std::min(dekodiert.find('/', anfang), dekodiert.size());
        const std::string_view segment = std::string_view(dekodiert).substr(anfang, ende - anfang);
        if (segment == "." || segment == "..") __builtin_trap();
        anfang = ende + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const std::string_view text(reinterpret_cast<const char*>(daten), groesse);
    if (const auto link = uebergabe::lies_portallink(text, ENDUNG)) {
        pruefe_adresse(link->adresse);
        if (link->name.empty() || !rvformat::ist_utf8(link->name)) __builtin_trap();
    }
    if (const auto adresse = uebergabe::portaladresse(text, ENDUNG)) pruefe_adresse(*adresse);
    return 0;
}
