// The Bestand as project.json: lines with their axis in inspection direction, observations,
// video, branches; rehabilitation measures; manholes; every PDF of the media as a document;
// the local origin. Also the
// list of media to pack and of everything left out, with the reason.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "medien.hpp"
#include "modell.hpp"

namespace rvimport {

struct Medium {
    std::string eintrag;              // name inside the container
    std::filesystem::path quelle;     // the file found in the media folder
    bool umwandeln = false;           // MPEG-2 and the like into H.264 MP4 first
};

struct Abbildung {
    std::vector<Medium> medien;
    std::size_t leitungen = 0, feststellungen = 0, schaechte = 0, videos = 0, fotos = 0, dokumente = 0, massnahmen = 0;
    std::vector<std::string> ausgelassen;  // records left out, with the reason
    std::vector<std::string> hinweise;     // media missing, videos that will not play
};

struct Optionen {
    std::string name;         // the project's name
    bool umwandeln = false;   // --umwandeln
    // Whether a video plays in the window as it is (MP4 with H.264).
    std::function<bool(const std::filesystem::path&)> spielt;
};

// Writes project.json to `projekt` line by line, moving the observations out of `bestand` as
// it goes, so that neither the model and the JSON nor the whole JSON are held at once.
Abbildung bilde(Bestand&& bestand, const Medienverzeichnis& medien, const Optionen& optionen, std::ostream& projekt);

// "hh:mm:ss" of whole seconds.
std::string zeitText(double sekunden);

}  // namespace rvimport
