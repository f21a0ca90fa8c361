// Reading fixtures and mapping them, for the reader and mapping tests.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "abbildung.hpp"
#include "einlesen.hpp"
#include "medien.hpp"

namespace rvtest {

namespace fs = std::filesystem;
using nlohmann::json;

// An absolute name replaces the fixture folder when paths are joined, so importiere also takes
// files written to an Ordner.
inline fs::path fixtur(const std::string& name) { return fs::path(RV_IMPORT_FIXTUREN) / name; }

// A fresh folder below TMPDIR, removed with the object.
struct Ordner {
    fs::path pfad;
    Ordner() {
        // The string must be writable: mkdtemp replaces the six X in place.
        std::string muster = (fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") / "rv-import-XXXXXX").string();
        pfad = ::mkdtemp(muster.data());
    }
    ~Ordner() {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        fs::remove_all(pfad, ec);
    }
    // Creates missing parent folders, so a name may contain some. The stream is a temporary and
    // closes before the path is returned.
    fs::path datei(const std::string& name, const std::string& inhalt = "x") const {
        fs::path p = pfad / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << inhalt;
        return p;
    }
};

struct Ergebnis {
    json projekt;
    rvimport::Abbildung abbildung;
    // The reference points into projekt and lasts only as long as this Ergebnis.
    const json& leitung(const std::string& id) const {
        for (const json& l : projekt["leitungen"])
            if (l["id"] == id) return l;
        throw std::runtime_error("keine Leitung " + id);
    }
};

// Reads the fixtures, maps them against the media in `medien` (none when empty).
inline Ergebnis importiere(const std::vector<std::string>& dateien, const fs::path& medien = {},
                           bool umwandeln = false, bool spielt = true) {
    // One Bestand collects all files, so master data and condition data from two exports are
    // mapped together.
    rvimport::Bestand b;
    for (const std::string& d : dateien) {
        auto r = rvimport::liesEin(fixtur(d), b);
        if (!r) throw std::runtime_error(r.error());
    }
    Ordner leer;
    auto m = rvimport::Medienverzeichnis::lies({medien.empty() ? leer.pfad : medien});
    if (!m) throw std::runtime_error(m.error());
    rvimport::Optionen o;
    o.name = "Test";
    o.umwandeln = umwandeln;
    // Gives the same answer for any file, so no real video is needed.
    o.spielt = [spielt](const fs::path&) { return spielt; };
    Ergebnis e;
    std::ostringstream projekt;
    e.abbildung = rvimport::bilde(std::move(b), *m, o, projekt);
    e.projekt = json::parse(projekt.str());
    return e;
}

}  // namespace rvtest
