// Containers from rv3d-packen with its fault switches, opened by the host: each switch gives
// the refusal the host must show, or a file that opens and reads correctly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>

#include "format/fehlertexte.hpp"
#include "lesedienst/bediene.hpp"
#include "lesedienst/kopiere_eintrag.hpp"
#include "lesedienst/oeffne.hpp"
#include "lesedienst/wahl.hpp"
#include "testcontainer.hpp"

namespace {

const std::string VIDEO(100000, 'v');
// Names the two files that SetUp writes beside it, under the same relative paths.
const std::string PROJEKT =
    R"({"name":"T","leitungen":[{"id":"L1","achse":[[0,0,0],[1,0,0]],"inspektionslaenge":1,)"
    R"("videos":[{"pfad":"video/a.mp4"}]}],"dokumente":[{"pfad":"bericht.pdf"}]})";

class Packen : public ::testing::Test {
protected:
    void SetUp() override {
        const char* p = std::getenv("RV3D_PACKEN");
        // An unset and an empty variable both stop here; after a fatal failure in SetUp,
        // GoogleTest does not run the test body.
        ASSERT_TRUE(p && *p) << "RV3D_PACKEN fehlt";
        packer = p;
        quelle = ordner.pfad("quelle");
        std::filesystem::create_directories(quelle + "/video");
        // Each stream is a temporary that closes at the end of its statement, so the contents are
        // written out before the packer runs.
        std::ofstream(quelle + "/project.json") << PROJEKT;
        std::ofstream(quelle + "/video/a.mp4") << VIDEO;
        std::ofstream(quelle + "/bericht.pdf") << "%PDF-1.4 bericht";
    }

    // Packs with the given switches and opens the result.
    std::expected<lesedienst::Projekt, std::string> packe(const std::string& schalter, const std::string& ziel = "p.rv3d") {
        // The command goes through the shell unquoted. That lets one string carry several
        // switches, split at the spaces, but the paths must not contain spaces or shell
        // characters.
        const std::string befehl = packer + " " + quelle + " " + ordner.pfad(ziel) + " " + schalter + " > /dev/null 2>&1";
        // A failed packer run comes back as an error too, with a text of its own, so it cannot
        // pass for a refusal by the host.
        if (std::system(befehl.c_str()) != 0) return std::unexpected("rv3d-packen schlug fehl: " + befehl);
        return lesedienst::oeffne_datei(ordner.pfad(ziel));
    }

    testcontainer::Tempordner ordner;
    std::string packer;
    std::string quelle;
};

// A failed read yields the error text in place of the bytes collected so far, so a comparison with
// the expected content fails and shows the reason.
std::string inhalt(const lesedienst::Projekt& p, const std::string& name) {
    std::string aus;
    const auto r = lesedienst::kopiere_eintrag(p, name, [&](std::span<const std::byte> b) -> std::expected<void, std::string> {
        aus.append(reinterpret_cast<const char*>(b.data()), b.size());
        return {};
    });
    return r ? aus : "FEHLER: " + r.error();
}

TEST_F(Packen, SchalterMitVerweigerung) {
    struct Fall {
        std::string schalter;
        std::string text;
    };
    // 65557 appended bytes are one more than the 65556 that SchalterDieLesbarBleiben still opens,
    // so the two tests together pin that edge. The case with both --deflate and --kopf-kaputt on
    // one entry fixes the precedence: compression is reported, not the damaged header.
    const std::vector<Fall> faelle = {
        {"--anhang 65557", std::string(rvformat::TEXT_KEIN_VERZEICHNIS)},
        {"--abschneiden 10", std::string(rvformat::TEXT_KEIN_VERZEICHNIS)},
        {"--zip64-kaputt", std::string(rvformat::TEXT_ZIP64_BESCHAEDIGT)},
        {"--verzeichnis-versetzt 1000000", std::string(rvformat::TEXT_ABGESCHNITTEN)},
        {"--zip64 --verzeichnis-versetzt 1000000", std::string(rvformat::TEXT_ABGESCHNITTEN)},
        {"--verzeichnis-kaputt", std::string(rvformat::TEXT_VERZEICHNIS_BESCHAEDIGT)},
        {"--kopf-kaputt video/a.mp4", rvformat::text_eintrag_beschaedigt("video/a.mp4")},
        {"--deflate bericht.pdf", rvformat::text_kompression("bericht.pdf")},
        {"--deflate video/a.mp4 --kopf-kaputt video/a.mp4", rvformat::text_kompression("video/a.mp4")},
        {"--zu-lang video/a.mp4", rvformat::text_ueber_dateiende("video/a.mp4")},
    };
    // Each case packs to the same target name and opens it before the next one replaces it.
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.schalter);
        const auto p = packe(f.schalter);
        // Must be fatal, since error() may only be called on a result without a value.
        ASSERT_FALSE(p);
        EXPECT_EQ(p.error(), f.text);
    }
}

TEST_F(Packen, SchalterDieLesbarBleiben) {
    // The empty string is the plain container without faults. 65535 is the longest comment the
    // 16-bit length field of a ZIP end record can state.
    for (const std::string schalter : {"", "--zip64", "--kommentar 65535", "--anhang 65556", "--extra-abweichend video/a.mp4",
                                       "--zip64 --extra-abweichend video/a.mp4 --kommentar 300"}) {
        SCOPED_TRACE(schalter);
        const auto p = packe(schalter);
        ASSERT_TRUE(p) << p.error();
        // The expected flag follows from the switches: false for "--kommentar 65535", true for
        // both strings containing "--zip64".
        EXPECT_EQ(p->zip64, schalter.find("--zip64") != std::string::npos);
        EXPECT_EQ(inhalt(*p, "video/a.mp4"), VIDEO);
        EXPECT_EQ(inhalt(*p, "project.json"), PROJEKT);
    }
}

TEST_F(Packen, DoppelterNameDerSpaetereGewinnt) {
    const auto p = packe("--doppelt project.json");
    ASSERT_TRUE(p) << p.error();
    // The second copy is the first with ZWEITE added, so getting the earlier entry would show as a
    // missing ending.
    EXPECT_EQ(inhalt(*p, "project.json"), PROJEKT + "ZWEITE");
}

// A missing fixed entry is the page's refusal; the host opens the file and answers 404.
TEST_F(Packen, OhneManifest) {
    const auto p = packe("--ohne manifest.json");
    ASSERT_TRUE(p) << p.error();
    // bediene is not handed a project, so the packed file has to be chosen before the request; p
    // only proves that it opens.
    lesedienst::waehle_datei(ordner.pfad("p.rv3d"));
    const auto a = lesedienst::bediene({"GET", "/e/manifest.json", {}}, lesedienst::Lieferung::Ganz);
    EXPECT_EQ(a.status, 404);
    EXPECT_EQ(a.koerper, R"({"fehler":"Fehlt in Projektdatei: manifest.json"})");
}

// No --zip64 is given here: 5 GiB exceeds what a 32-bit ZIP size field can hold, so the container
// must be ZIP64 by itself.
TEST_F(Packen, SparseUeberFuenfGiB) {
    const auto p = packe("--sparse video/gross.mp4:5");
    ASSERT_TRUE(p) << p.error();
    EXPECT_TRUE(p->zip64);
    EXPECT_EQ(p->eintraege.at("video/gross.mp4").groesse, 5ULL << 30);
    EXPECT_EQ(inhalt(*p, "video/a.mp4"), VIDEO);

    lesedienst::waehle_datei(ordner.pfad("p.rv3d"));
    // A suffix range asks for the last 16 bytes. Of 5 * 2^30 = 5368709120 bytes these start at
    // 5368709120 - 16 = 5368709104 and end at 5368709119, as the last position is inclusive. The
    // slash in the entry name is sent as %2F.
    const auto a = lesedienst::bediene({"GET", "/e/video%2Fgross.mp4", {{"Range", "bytes=-16"}}}, lesedienst::Lieferung::Ganz);
    EXPECT_EQ(a.status, 206);
    EXPECT_EQ(*http::kopfwert(a.kopfzeilen, "Content-Range"), "bytes 5368709104-5368709119/5368709120");
    // The hole of a sparse file reads as zeros. The string is built from a count because a literal
    // would end at the first zero byte.
    EXPECT_EQ(a.koerper, std::string(16, '\0'));
}

}  // namespace
