// The target file while it is written: a temporary sibling that becomes the target only
// when complete, so a failed run never leaves half a container under the target name.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace rv3d {

class Ausgabe {
public:
    static std::expected<Ausgabe, std::string> oeffne(const std::filesystem::path& ziel);
    Ausgabe(Ausgabe&& o) noexcept;
    Ausgabe& operator=(Ausgabe&&) = delete;
    ~Ausgabe();  // removes the temporary file unless it was finished

    std::uint64_t position() const { return position_; }
    std::expected<void, std::string> schreibe(std::span<const unsigned char> daten);
    std::expected<void, std::string> schreibe(std::string_view daten);
    std::expected<void, std::string> schreibeAn(std::uint64_t offset, std::string_view daten);
    // Leaves `n` bytes as a hole: they read as zeros and take no disk space.
    void springe(std::uint64_t n) { position_ += n; }
    // Cuts the file to its written length minus `weg` bytes, syncs, renames it to the target.
    std::expected<void, std::string> abschliessen(std::uint64_t weg);

private:
    Ausgabe(int fd, std::filesystem::path temp, std::filesystem::path ziel)
        : fd_(fd), temp_(std::move(temp)), ziel_(std::move(ziel)) {}
    std::string fehler(std::string_view was) const;

    int fd_ = -1;
    std::filesystem::path temp_;
    std::filesystem::path ziel_;
    std::uint64_t position_ = 0;
};

}  // namespace rv3d
