/*
 * Writes into a hidden temporary file in the target's own folder, so that the closing rename stays
 * within one directory and replaces the target in one step. schreibe appends at position_ and
 * advances it, while a direct schreibeAn leaves position_ alone and can fill in earlier places.
 * Until abschliessen succeeds, the destructor or the signal handler removes the file. The handler
 * learns its path through TEMP_PFAD, which holds one path at a time.
 */
#include "ausgabe.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstring>

namespace rv3d {
namespace {

// The temporary file being written, for the signal handler: an interrupted run (Ctrl-C,
// a killed build) must not leave a hidden file of gigabytes behind.
char TEMP_PFAD[4096] = {};
// What handled the signals before: a program using the packer may clean up files of its own.
void (*VORHER[NSIG])(int) = {};

// Hands the signal on to the earlier handler, so its cleanup runs too; if there was none or it was
// ignored, the default action ends the process.
void aufraeumenUndEnden(int signal) {
    if (TEMP_PFAD[0] != '\0') ::unlink(TEMP_PFAD);
    auto vorher = VORHER[signal];
    std::signal(signal, vorher && vorher != SIG_ERR && vorher != SIG_IGN ? vorher : SIG_DFL);
    std::raise(signal);
}

void merke(const std::string& pfad) {
    if (pfad.size() >= sizeof TEMP_PFAD) return;
    std::memcpy(TEMP_PFAD, pfad.c_str(), pfad.size() + 1);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        auto alt = std::signal(s, aufraeumenUndEnden);
        // On a second output this handler is already installed; stored as its own predecessor it
        // would raise the signal to itself again and again.
        if (alt != aufraeumenUndEnden) VORHER[s] = alt;
    }
}

void vergiss() { TEMP_PFAD[0] = '\0'; }

}  // namespace

std::expected<Ausgabe, std::string> Ausgabe::oeffne(const std::filesystem::path& ziel) {
    std::filesystem::path ordner = ziel.parent_path();
    if (ordner.empty()) ordner = ".";
    std::string muster = (ordner / ("." + ziel.filename().string() + ".teil-XXXXXX")).string();
    int fd = ::mkostemp(muster.data(), O_CLOEXEC);
    if (fd < 0)
        return std::unexpected("Zieldatei nicht anlegbar: " + ziel.string() + ": " + std::strerror(errno));
    // mkstemp creates 0600; a project file is an ordinary document
    mode_t maske = ::umask(0);
    ::umask(maske);
    ::fchmod(fd, 0666 & ~maske);
    merke(muster);
    return Ausgabe(fd, muster, ziel);
}

Ausgabe::Ausgabe(Ausgabe&& o) noexcept
    : fd_(o.fd_), temp_(std::move(o.temp_)), ziel_(std::move(o.ziel_)), position_(o.position_) {
    // -1 and an empty path tell the destructor that nothing is left to close or remove.
    o.fd_ = -1;
    o.temp_.clear();
}

Ausgabe::~Ausgabe() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        vergiss();
    }
}

std::string Ausgabe::fehler(std::string_view was) const {
    return std::string(was) + " " + ziel_.string() + ": " + std::strerror(errno);
}

std::expected<void, std::string> Ausgabe::schreibeAn(std::uint64_t offset, std::string_view daten) {
    while (!daten.empty()) {
        // pwrite may write only part: of 10 bytes with 4 written, the next turn writes 6 at offset
        // + 4.
        ssize_t n = ::pwrite(fd_, daten.data(), daten.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::unexpected(fehler("Schreiben fehlgeschlagen:"));
        daten.remove_prefix(static_cast<std::size_t>(n));
        offset += static_cast<std::uint64_t>(n);
    }
    return {};
}

std::expected<void, std::string> Ausgabe::schreibe(std::string_view daten) {
    auto r = schreibeAn(position_, daten);
    if (r) position_ += daten.size();
    return r;
}

std::expected<void, std::string> Ausgabe::schreibe(std::span<const unsigned char> daten) {
    return schreibe(std::string_view(reinterpret_cast<const char*>(daten.data()), daten.size()));
}

std::expected<void, std::string> Ausgabe::abschliessen(std::uint64_t weg) {
    // With position_ 1000 and `weg` 22 the file ends at 978. ftruncate also lengthens the file
    // when it ends in a hole from springe.
    std::uint64_t laenge = weg >= position_ ? 0 : position_ - weg;
    if (::ftruncate(fd_, static_cast<off_t>(laenge)) != 0) return std::unexpected(fehler("Kürzen fehlgeschlagen:"));
    // Synced before the rename, so the target name does not appear ahead of its contents.
    if (::fsync(fd_) != 0) return std::unexpected(fehler("Schreiben fehlgeschlagen:"));
    if (::close(fd_) != 0) {
        // Given up even after a failed close, so the destructor does not close the number again.
        fd_ = -1;
        return std::unexpected(fehler("Schreiben fehlgeschlagen:"));
    }
    fd_ = -1;
    if (::rename(temp_.c_str(), ziel_.c_str()) != 0) return std::unexpected(fehler("Umbenennen fehlgeschlagen:"));
    vergiss();
    temp_.clear();
    return {};
}

}  // namespace rv3d
