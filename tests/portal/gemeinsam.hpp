#pragma once
// What the portal tests share: a small project as bytes, links to it, reading an entry whole.
#include <expected>
#include <string>

#include "lesedienst/kopiere_eintrag.hpp"
#include "lesedienst/projekt.hpp"
#include "testcontainer.hpp"

namespace portaltest {

// A project of three entries; "daten.bin" holds 300,000 bytes that differ from position to
// position, so a piece from the wrong place shows.
inline std::string projekt_bytes(bool zip64 = false) {
    std::string daten(300000, '\0');
    for (std::size_t i = 0; i < daten.size(); ++i) daten[i] = static_cast<char>((i * 7919 + i / 251) & 0xFF);
    testcontainer::Container c;
    c.eintraege = {{.name = "manifest.json", .daten = "{}"},
                   {.name = "project.json", .daten = R"({"name":"Haus"})"},
                   {.name = "daten.bin", .daten = daten}};
    c.zip64 = zip64;
    return testcontainer::als_bytes(testcontainer::baue(c));
}

// Form encoding of a link parameter: everything but letters, digits and "-._~" as %XX.
inline std::string form(const std::string& wert) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string aus;
    for (const char zeichen : wert) {
        const auto c = static_cast<unsigned char>(zeichen);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            aus += zeichen;
        } else {
            aus += '%';
            aus += HEX[c >> 4];
            aus += HEX[c & 0x0F];
        }
    }
    return aus;
}

inline std::string link(const std::string& adresse, const std::string& name = "Haus 12.rv3d") {
    return "rovena://oeffnen?url=" + form(adresse) + "&name=" + form(name);
}

inline std::string eintrag(const lesedienst::Projekt& projekt, const std::string& name) {
    std::string aus;
    const auto r = lesedienst::kopiere_eintrag(projekt, name, [&](std::span<const std::byte> b) -> std::expected<void, std::string> {
        aus.append(reinterpret_cast<const char*>(b.data()), b.size());
        return {};
    });
    return r ? aus : "FEHLER: " + r.error();
}

}  // namespace portaltest
