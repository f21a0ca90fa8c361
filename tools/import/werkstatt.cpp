/*
 * Creates a uniquely named hidden folder beside the target and removes it in one of two ways: by
 * the destructor on a normal end, or by a signal handler on SIGINT, SIGTERM or SIGHUP. The handler
 * cannot reach the object, so neben copies the folder's path into ORDNER and video raises VIDEOS.
 * There is one ORDNER for the process, so the handler knows only the folder created last.
 */
#include "werkstatt.hpp"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>

namespace rvimport {
namespace {

namespace fs = std::filesystem;

// For the signal handler, which may only use what is safe there: the folder as text and how
// many videos it may hold; their names are made again from the numbers.
char ORDNER[4096] = {};
volatile std::sig_atomic_t VIDEOS = 0;

// Uses plain loops because the handler may not allocate; a path that does not fit is cut to platz
// - 1 characters and still terminated.
void haenge(char* ziel, std::size_t platz, const char* ordner, const char* name) {
    std::size_t n = 0;
    for (const char* q = ordner; *q && n + 1 < platz; ++q) ziel[n++] = *q;
    if (n + 1 < platz) ziel[n++] = '/';
    for (const char* q = name; *q && n + 1 < platz; ++q) ziel[n++] = *q;
    ziel[n] = '\0';
}

void raeumeAufUndEnde(int signal) {
    if (ORDNER[0] != '\0') {
        char pfad[4200];
        haenge(pfad, sizeof pfad, ORDNER, "project.json");
        ::unlink(pfad);
        for (int i = 1; i <= VIDEOS; ++i) {
            char name[32];
            int k = 0;
            char ziffern[16];
            // Digits come out lowest first: 12 gives '2', '1', and the next loop turns them round.
            for (int v = i; v > 0; v /= 10) ziffern[k++] = static_cast<char>('0' + v % 10);
            int m = 0;
            while (k > 0) name[m++] = ziffern[--k];
            std::memcpy(name + m, ".mp4", 5);
            haenge(pfad, sizeof pfad, ORDNER, name);
            ::unlink(pfad);
        }
        ::rmdir(ORDNER);
    }
    // With the default action restored, the raised signal ends the process, and its parent sees
    // which signal it was.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

std::expected<Werkstatt, std::string> Werkstatt::neben(const fs::path& ziel) {
    fs::path ordner = ziel.parent_path().empty() ? fs::path(".") : ziel.parent_path();
    std::string muster = (ordner / ("." + ziel.filename().string() + ".arbeit-XXXXXX")).string();
    if (muster.size() >= sizeof ORDNER) return std::unexpected("Pfad zu lang: " + ziel.string());
    if (!::mkdtemp(muster.data()))
        return std::unexpected("Arbeitsordner nicht anlegbar neben " + ziel.string() + ": " + std::strerror(errno));
    std::memcpy(ORDNER, muster.c_str(), muster.size() + 1);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, raeumeAufUndEnde);
    return Werkstatt(muster);
}

// The destructor takes an empty path as nothing to remove; a moved-from path need not be empty by
// itself.
Werkstatt::Werkstatt(Werkstatt&& o) noexcept : pfad_(std::move(o.pfad_)) { o.pfad_.clear(); }

Werkstatt::~Werkstatt() {
    if (pfad_.empty()) return;
    ORDNER[0] = '\0';
    std::error_code ec;
    fs::remove_all(pfad_, ec);
}

fs::path Werkstatt::video(unsigned n) const {
    if (static_cast<int>(n) > VIDEOS) VIDEOS = static_cast<std::sig_atomic_t>(n);
    return pfad_ / (std::to_string(n) + ".mp4");
}

}  // namespace rvimport
