// The work folder of a run beside the target: project.json and the converted videos wait
// there until the packer takes them. It is removed when the run ends, also when Ctrl-C or a
// kill ends it, so that no hidden folder of gigabytes stays behind.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace rvimport {

class Werkstatt {
public:
    static std::expected<Werkstatt, std::string> neben(const std::filesystem::path& ziel);
    Werkstatt(Werkstatt&& o) noexcept;
    Werkstatt& operator=(Werkstatt&&) = delete;
    ~Werkstatt();

    std::filesystem::path projektJson() const { return pfad_ / "project.json"; }
    // The file for the n-th converted video (from 1).
    std::filesystem::path video(unsigned n) const;

private:
    explicit Werkstatt(std::filesystem::path p) : pfad_(std::move(p)) {}
    std::filesystem::path pfad_;
};

}  // namespace rvimport
