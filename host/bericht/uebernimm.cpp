/*
 * Checks that the print has content, then flushes, closes and renames it, in that order, so that
 * the target's name changes hands only after the data was flushed.
 */
#include "bericht/uebernimm.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dokument/kopiere.hpp"

namespace bericht {

std::expected<void, std::string> uebernimm(const std::filesystem::path& teil, const std::filesystem::path& ziel) {
    const int fd = ::open(teil.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return std::unexpected("Drucken fehlgeschlagen: keine Datei geschrieben (" + teil.string() + "): " +
                               dokument::systemfehler(errno));
    }
    struct stat st {};
    // A failing fstat is reported as an empty file too.
    if (::fstat(fd, &st) != 0 || st.st_size == 0) {
        ::close(fd);
        ::unlink(teil.c_str());
        return std::unexpected("Drucken fehlgeschlagen: die PDF-Datei ist leer (" + teil.string() + ").");
    }
    if (::fsync(fd) != 0) {
        // Saved first, because close and unlink may overwrite errno.
        const int fehler = errno;
        ::close(fd);
        ::unlink(teil.c_str());
        return std::unexpected(dokument::systemfehler(fehler));
    }
    if (::close(fd) != 0) {
        const int fehler = errno;
        ::unlink(teil.c_str());
        return std::unexpected(dokument::systemfehler(fehler));
    }
    // rename works only within one file system, so teil must lie on the same one as ziel.
    if (::rename(teil.c_str(), ziel.c_str()) != 0) {
        return std::unexpected("Umbenennen fehlgeschlagen: " + dokument::systemfehler(errno));
    }
    return {};
}

}  // namespace bericht
