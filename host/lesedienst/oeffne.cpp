#include "lesedienst/oeffne.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "format/utf8.hpp"
#include "lesedienst/inhaltsverzeichnis.hpp"

namespace lesedienst {

std::string letzte_komponente(std::string_view pfad) {
    while (pfad.size() > 1 && pfad.back() == '/') pfad.remove_suffix(1);
    const auto strich = pfad.rfind('/');
    std::string_view letzte = strich == std::string_view::npos ? pfad : pfad.substr(strich + 1);
    if (letzte == "." || letzte == ".." || letzte == "/") return {};
    return rvformat::als_text(letzte);
}

std::expected<Projekt, std::string> oeffne_datei(const std::string& pfad) {
    std::string name = letzte_komponente(pfad);
    // Without O_NONBLOCK the open of a named pipe waits for a writer, for ever, while the
    // caller holds the open-project lock; a regular file ignores the flag.
    const int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::unexpected(std::string("Datei kann nicht geöffnet werden: ") + std::strerror(errno));
    auto handle = std::make_shared<const Dateihandle>(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::unexpected(std::string(std::strerror(errno)));
    if (!S_ISREG(st.st_mode)) return std::unexpected(std::string(TEXT_KEINE_DATEI));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return lies_inhaltsverzeichnis(Datei{std::move(handle)}, static_cast<std::uint64_t>(st.st_size), std::move(name));
}

}  // namespace lesedienst
