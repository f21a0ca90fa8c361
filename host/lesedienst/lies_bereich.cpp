/*
 * Fills a caller's buffer with bytes of a local file or a portal. lies_bereich_in picks the source
 * and the other readers go through it, except that folgeleser keeps one Portalstrom for a portal's
 * whole range. A local read loops until the buffer is full, then compares the file's state with
 * the one recorded when the handle was made. After a failure the buffer may hold part of the data,
 * so its contents must not be used.
 */
#include "lesedienst/lies_bereich.hpp"

#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "lesedienst/portal.hpp"

namespace lesedienst {
namespace {

std::string lesefehler(int fehler) { return std::string("Lesefehler: ") + std::strerror(fehler); }

std::expected<void, std::string> lies_datei(const Datei& datei, std::uint64_t offset, std::span<std::byte> ziel) {
    std::size_t gelesen = 0;
    while (gelesen < ziel.size()) {
        // May wrap for a huge offset; the comparison with offset below catches that before the
        // cast to off_t.
        const std::uint64_t position = offset + gelesen;
        // Positions beyond what the system can address lie beyond any real file.
        if (position < offset || position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
            return std::unexpected(std::string(TEXT_LESEN_ABGESCHNITTEN));
        // pread takes its position as an argument and leaves the descriptor's own untouched, so
        // threads can share one handle. It may deliver less than asked, hence the loop.
        const ssize_t n = ::pread(datei.handle->fd(), ziel.data() + gelesen, ziel.size() - gelesen,
                                  static_cast<off_t>(position));
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(lesefehler(errno));
        }
        // End of file before the buffer is full; going on would loop forever.
        if (n == 0) return std::unexpected(std::string(TEXT_LESEN_ABGESCHNITTEN));
        gelesen += static_cast<std::size_t>(n);
    }
    // Checked after the read: a write that overlapped it has already set the new time.
    if (const auto grund = datei.handle->veraenderung()) return std::unexpected(std::string(*grund));
    return {};
}

}  // namespace

// Takes over fd, which the destructor closes, and records the state that later reads are measured
// against.
Dateihandle::Dateihandle(int fd) : fd_(fd), stand_(stand_von(fd)) {}

Dateihandle::~Dateihandle() {
    if (fd_ >= 0) ::close(fd_);
}

Dateihandle::Stand Dateihandle::stand_von(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {};
    return {st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

std::optional<std::string_view> Dateihandle::veraenderung() const {
    // A handle whose state could not be taken at all is not judged.
    if (stand_.groesse < 0) return std::nullopt;
    const Stand jetzt = stand_von(fd_);
    if (jetzt == stand_) return std::nullopt;
    // A file shrunk from 1000 to 900 bytes counts as cut off; growth, or a new modification time
    // at the same size, counts as changed.
    if (jetzt.groesse >= 0 && jetzt.groesse < stand_.groesse) return TEXT_LESEN_ABGESCHNITTEN;
    return TEXT_DATEI_VERAENDERT;
}

std::expected<void, std::string> lies_bereich_in(const Datenquelle& quelle, std::uint64_t offset,
                                                 std::span<std::byte> ziel) {
    if (ziel.empty()) return {};
    if (const auto* portal = std::get_if<Portal>(&quelle)) return lies_portal(*portal, offset, ziel);
    return lies_datei(std::get<Datei>(quelle), offset, ziel);
}

std::expected<std::vector<std::byte>, std::string> lies_bereich(const Datenquelle& quelle, std::uint64_t offset,
                                                                std::uint64_t laenge) {
    std::vector<std::byte> puffer(laenge);
    if (auto r = lies_bereich_in(quelle, offset, puffer); !r) return std::unexpected(r.error());
    return puffer;
}

rvformat::Leser leser_von(const Datenquelle& quelle) {
    // Holds quelle by reference, so the source must outlive the returned reader.
    return [&quelle](std::uint64_t offset, std::span<std::byte> ziel) { return lies_bereich_in(quelle, offset, ziel); };
}

Folgeleser folgeleser(const Datenquelle& quelle, std::uint64_t offset, std::uint64_t laenge) {
    if (const auto* portal = std::get_if<Portal>(&quelle)) {
        // Copies of the returned reader share this one stream.
        auto strom = std::make_shared<Portalstrom>(*portal, offset, laenge);
        return [strom](std::span<std::byte> ziel) { return strom->lies(ziel); };
    }
    // The position moves only after a success: 65536 bytes read from 1000 make the next read start
    // at 66536, while a failed read can be repeated in place. Here too quelle must outlive the
    // reader.
    return [&quelle, position = offset](std::span<std::byte> ziel) mutable -> std::expected<void, std::string> {
        auto gelesen = lies_bereich_in(quelle, position, ziel);
        if (gelesen) position += ziel.size();
        return gelesen;
    };
}

}  // namespace lesedienst
