// Containers written by real ZIP writers (Python's zipfile, Info-ZIP, 7-Zip, rv3d-packen, made
// by fixturen.py): the host's entry table must equal what Python's zipfile reports, and every
// entry must read back as the file it was made from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "format/fehlertexte.hpp"
#include "lesedienst/kopiere_eintrag.hpp"
#include "lesedienst/oeffne.hpp"

namespace {

std::string fixturen() {
    const char* d = std::getenv("RV_FIXTUREN");
    return d ? d : "";
}

std::string datei_lesen(const std::string& pfad) {
    std::ifstream f(pfad, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(Peers, TabelleWieZipfileUndInhaltWieDieQuelle) {
    ASSERT_FALSE(fixturen().empty()) << "RV_FIXTUREN fehlt";
    const auto erwartet = nlohmann::json::parse(datei_lesen(fixturen() + "/erwartet.json"));
    ASSERT_GE(erwartet.size(), 6u);
    for (const auto& [datei, liste] : erwartet.items()) {
        SCOPED_TRACE(datei);
        const auto projekt = lesedienst::oeffne_datei(fixturen() + "/" + datei);

        // a compressed entry anywhere refuses the file, naming the first one in directory order
        std::string gepackt;
        std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> tabelle;  // later wins
        for (const auto& e : liste) {
            if (e["methode"] != 0 && gepackt.empty()) gepackt = e["name"];
            tabelle[e["name"]] = {e["groesse"], e["offset"]};
        }
        if (!gepackt.empty()) {
            ASSERT_FALSE(projekt);
            EXPECT_EQ(projekt.error(), rvformat::text_kompression(gepackt));
            continue;
        }
        ASSERT_TRUE(projekt) << projekt.error();
        ASSERT_EQ(projekt->eintraege.size(), tabelle.size());
        for (const auto& [name, werte] : tabelle) {
            SCOPED_TRACE(name);
            const auto it = projekt->eintraege.find(name);
            ASSERT_NE(it, projekt->eintraege.end());
            EXPECT_EQ(it->second.groesse, werte.first);
            EXPECT_EQ(it->second.bekannter_offset(), werte.second);

            const std::string quelle = fixturen() + "/ordner/" + name;
            if (name.ends_with("/")) continue;  // a folder entry
            if (datei.starts_with("packen") && name == "manifest.json") continue;  // written by the packer
            std::string kopie;
            const auto n = lesedienst::kopiere_eintrag(*projekt, name, [&](std::span<const std::byte> b) -> std::expected<void, std::string> {
                kopie.append(reinterpret_cast<const char*>(b.data()), b.size());
                return {};
            });
            ASSERT_TRUE(n) << n.error();
            EXPECT_TRUE(kopie == datei_lesen(quelle));
        }
    }
}

}  // namespace
