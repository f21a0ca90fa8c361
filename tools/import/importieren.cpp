/*
 * Runs the import as a chain in which each stage feeds the next: all XML files into one Bestand,
 * media folders into a directory, both into project.json and a media list, and that list through
 * conversion into the packer. The first stage that fails returns its message and ends the run.
 * Intermediate files lie in the Werkstatt, which therefore has to live until packing is done.
 */
#include "importieren.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

#include "abbildung.hpp"
#include "balken.hpp"
#include "einlesen.hpp"
#include "medien.hpp"
#include "packen.hpp"
#include "video.hpp"
#include "werkstatt.hpp"

namespace rvimport {
namespace {

namespace fs = std::filesystem;

// Media from this size on get a progress bar.
constexpr std::uint64_t GROSS = 64u << 20;

// 1572864 bytes give "1,5 MB": a megabyte is 1048576 bytes here, and the point becomes a German
// decimal comma.
std::string mb(std::uint64_t bytes) {
    char p[32];
    std::snprintf(p, sizeof p, "%.1f MB", static_cast<double>(bytes) / 1048576.0);
    std::string t = p;
    for (char& c : t)
        if (c == '.') c = ',';
    return t;
}

// Observations of the inspections from index `ab` on.
std::size_t feststellungenAb(const Bestand& b, std::size_t ab) {
    std::size_t n = 0;
    for (std::size_t i = ab; i < b.inspektionen.size(); ++i) n += b.inspektionen[i].beobachtungen.size();
    return n;
}

// Converts the marked media one after another and points quelle at the result, so packe later
// picks up the new file under the same entry name. Must run before packe.
std::expected<void, std::string> wandleAlle(std::vector<Medium>& medien, const Werkstatt& werkstatt) {
    std::size_t gesamt = 0, nr = 0;
    // The bool adds 0 or 1, which gives the total for the "1/3" display.
    for (const Medium& m : medien) gesamt += m.umwandeln;
    for (Medium& m : medien) {
        if (!m.umwandeln) continue;
        ++nr;
        std::printf("Wandle um (%zu/%zu): %s → %s\n", nr, gesamt, m.quelle.filename().c_str(), m.eintrag.c_str());
        std::fflush(stdout);
        // The running number gives each video its own file in the Werkstatt.
        fs::path aus = werkstatt.video(static_cast<unsigned>(nr));
        Balken balken("H.264", 1.0);
        auto r = wandleUm(m.quelle, aus, [&](double a) { balken.setze(a); });
        // Closes the bar's line before an error is handed back.
        balken.ende();
        if (!r) return r;
        m.quelle = aus;
    }
    return {};
}

// Builds the packer's list with size and time of each file; project.json is put in front as the
// first entry.
std::expected<void, std::string> packe(const Abbildung& abb, const fs::path& projektJson, const fs::path& ziel) {
    std::vector<rv3d::Eintrag> liste;
    std::vector<Medium> alle = abb.medien;
    alle.insert(alle.begin(), Medium{"project.json", projektJson, false});
    std::uint64_t summe = 0;
    for (const Medium& m : alle) {
        rv3d::Eintrag e;
        e.name = m.eintrag;
        e.pfad = m.quelle;
        std::error_code ec;
        // The error_code form turns a vanished or unreadable file into a message instead of an
        // exception.
        e.groesse = fs::file_size(m.quelle, ec);
        if (ec) return std::unexpected("Datei nicht lesbar: " + m.quelle.string() + ": " + ec.message());
        struct stat st{};
        if (::stat(m.quelle.c_str(), &st) == 0) e.mzeit = st.st_mtime;
        summe += e.groesse;
        liste.push_back(std::move(e));
    }
    std::printf("Packe %s: %zu Einträge, %s …\n", ziel.c_str(), liste.size() + 1, mb(summe).c_str());
    std::fflush(stdout);
    rv3d::Auftrag a;
    a.ziel = ziel;
    // The scale is twice the sum because checksums and writing each go over the data: 100 MB make
    // a bar of 200 MB. Below GROSS the total is 0, which keeps the bar silent.
    Balken balken("Prüfsummen und Schreiben", summe >= GROSS ? 2.0 * static_cast<double>(summe) : 0);
    double gelesen = 0;
    auto r = rv3d::packeEintraege(a, std::move(liste), [&](std::uint64_t n) {
        gelesen += static_cast<double>(n);
        balken.setze(gelesen);
    });
    balken.ende();
    if (!r) return std::unexpected(r.error());
    std::printf("Geschrieben: %s (%s%s)\n", ziel.c_str(), mb(r->bytes).c_str(), r->zip64 ? ", ZIP64" : "");
    return {};
}

}  // namespace

std::expected<void, std::string> importiere(const Auftrag& auftrag) {
    Bestand bestand;
    for (const fs::path& xml : auftrag.xml) {
        std::printf("Lese %s …\n", xml.c_str());
        std::fflush(stdout);
        // The Bestand grows over all files, so the counts before reading are kept to print what
        // this file added.
        std::size_t h0 = bestand.haltungen.size(), i0 = bestand.inspektionen.size(), s0 = bestand.schaechte.size();
        auto e = liesEin(xml, bestand);
        if (!e) return std::unexpected(e.error());
        std::printf("  %s: %zu Leitungen, %zu Inspektionen mit %zu Feststellungen, %zu Schächte\n",
                    formatName(*e).c_str(), bestand.haltungen.size() - h0, bestand.inspektionen.size() - i0,
                    feststellungenAb(bestand, i0), bestand.schaechte.size() - s0);
    }

    std::vector<fs::path> ordner;
    if (auftrag.medien) {
        ordner.push_back(*auftrag.medien);
    } else {
        std::set<fs::path> gesehen;
        for (const fs::path& xml : auftrag.xml) {
            // A bare "a.xml" has an empty parent path; made absolute first, it yields the working
            // directory. The set drops repeated folders while `ordner` keeps the order of the
            // arguments.
            fs::path o = fs::absolute(xml).parent_path();
            if (gesehen.insert(o).second) ordner.push_back(o);
        }
    }
    auto medien = Medienverzeichnis::lies(ordner, fs::absolute(auftrag.ziel));
    if (!medien) return std::unexpected(medien.error());
    for (const fs::path& o : ordner) std::printf("Medien in %s …\n", o.c_str());
    std::printf("  %zu Dateien, davon %zu PDF\n", medien->anzahl(), medien->pdfs().size());

    Optionen optionen;
    optionen.name = auftrag.ziel.stem().string();
    optionen.umwandeln = auftrag.umwandeln;
    optionen.spielt = spieltImFenster;
    // project.json and converted videos wait beside the target until the packer takes them
    auto werkstatt = Werkstatt::neben(auftrag.ziel);
    if (!werkstatt) return std::unexpected(werkstatt.error());
    fs::path projektJson = werkstatt->projektJson();
    Abbildung abb;
    std::printf("Ordne zu: Achsen, Feststellungen, Medien, Schächte …\n");
    std::fflush(stdout);
    {
        std::ofstream aus(projektJson, std::ios::binary);
        // bestand is moved from here on and must not be read again.
        abb = bilde(std::move(bestand), *medien, optionen, aus);
        // Closing before the test flushes the buffer, so a full disk shows up here, and packe then
        // measures a complete file.
        aus.close();
        if (!aus) return std::unexpected("project.json nicht schreibbar: " + projektJson.string() + ": " + std::strerror(errno));
    }
    auto liste = [](const char* kopf, const std::vector<std::string>& zeilen) {
        if (zeilen.empty()) return;
        std::printf("%s\n", kopf);
        for (const std::string& z : zeilen) std::printf("  %s\n", z.c_str());
    };
    // Tested before conversion and packing, so that no long work is done for an empty project. The
    // dropped records are printed first because they tell why nothing is left.
    if (abb.leitungen == 0) {
        liste("Ausgelassen:", abb.ausgelassen);
        return std::unexpected("keine Leitung mit Geometrie und Inspektion in den Dateien – nichts geschrieben");
    }

    if (auto r = wandleAlle(abb.medien, *werkstatt); !r) return r;
    if (auto r = packe(abb, projektJson, auftrag.ziel); !r) return r;

    std::printf("%zu Leitungen, %zu Feststellungen, %zu Schächte, %zu Videos, %zu Fotos, %zu Dokumente\n",
                abb.leitungen, abb.feststellungen, abb.schaechte, abb.videos, abb.fotos, abb.dokumente);
    if (abb.massnahmen) std::printf("%zu Sanierungsmaßnahmen\n", abb.massnahmen);
    liste("Ausgelassen:", abb.ausgelassen);
    liste("Hinweise:", abb.hinweise);
    return {};
}

}  // namespace rvimport
