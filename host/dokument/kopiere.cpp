#include "dokument/kopiere.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>

#include "lesedienst/kopiere_eintrag.hpp"
#include "lesedienst/wahl.hpp"

namespace dokument {

namespace {

// Writes everything it is given, or says why not.
class Dateischreiber {
public:
    explicit Dateischreiber(int fd) : fd_(fd) {}

    std::expected<void, std::string> schreibe(std::span<const std::byte> stueck) {
        const std::byte* daten = stueck.data();
        std::size_t laenge = stueck.size();
        while (laenge > 0) {
            const ssize_t geschrieben = ::write(fd_, daten, laenge);
            if (geschrieben < 0) {
                if (errno == EINTR) continue;
                return std::unexpected(systemfehler(errno));
            }
            daten += geschrieben;
            laenge -= static_cast<std::size_t>(geschrieben);
        }
        return {};
    }

private:
    int fd_;
};

void verwirf(int fd, const std::filesystem::path& teil) {
    ::close(fd);
    ::unlink(teil.c_str());
}

}  // namespace

std::filesystem::path teil_pfad(const std::filesystem::path& ziel) {
    std::filesystem::path teil = ziel;
    teil.replace_extension(".rv-teil");
    // A target that is itself called "….rv-teil" must not be written in place.
    if (teil == ziel) teil += ".rv-teil";
    return teil;
}

std::string systemfehler(int fehlernummer) {
    char puffer[256];
    const char* text = ::strerror_r(fehlernummer, puffer, sizeof puffer);
    return std::string(text) + " (Fehler " + std::to_string(fehlernummer) + ")";
}

std::expected<std::uint64_t, std::string> kopiere(std::string_view eintrag, const std::filesystem::path& ziel) {
    const auto offen = lesedienst::wahl();
    if (!offen) return std::unexpected(std::string("Es ist keine Projektdatei geöffnet."));
    if (!offen->ergebnis) return std::unexpected(offen->ergebnis.error());
    const lesedienst::Projekt& projekt = *offen->ergebnis;

    const std::filesystem::path teil = teil_pfad(ziel);
    const int fd = ::open(teil.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return std::unexpected("Datei kann nicht angelegt werden (" + teil.string() + "): " + systemfehler(errno));
    }

    Dateischreiber schreiber(fd);
    const auto kopiert = lesedienst::kopiere_eintrag(
        projekt, eintrag, [&](std::span<const std::byte> stueck) { return schreiber.schreibe(stueck); });
    if (!kopiert) {
        verwirf(fd, teil);
        return std::unexpected(kopiert.error());
    }
    if (::fsync(fd) != 0) {
        const int fehler = errno;
        verwirf(fd, teil);
        return std::unexpected(systemfehler(fehler));
    }
    // A failed close can mean the data never reached the disk (network file systems); a copy
    // that says it succeeded must really be there.
    if (::close(fd) != 0) {
        const int fehler = errno;
        ::unlink(teil.c_str());
        return std::unexpected(systemfehler(fehler));
    }
    // rename replaces an existing target in one step, so the old file stays untouched until
    // the new one takes its place, and survives if the rename fails.
    if (::rename(teil.c_str(), ziel.c_str()) != 0) {
        return std::unexpected("Umbenennen fehlgeschlagen: " + systemfehler(errno));
    }
    return *kopiert;
}

}  // namespace dokument
