// Inspection videos and ffmpeg: whether a video plays in the window as it is (MP4 with H.264),
// and MPEG-2 and the like converted to H.264 MP4, with progress. ffmpeg and ffprobe are run
// directly (no shell), with the file names as single arguments.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace rvimport {

bool spieltImFenster(const std::filesystem::path& video);

// `anteil` hears 0 … 1 while ffmpeg works.
std::expected<void, std::string> wandleUm(const std::filesystem::path& quelle, const std::filesystem::path& ziel,
                                          const std::function<void(double anteil)>& anteil);

}  // namespace rvimport
