/*
 * Finds the package that owns the running executable by starting dpkg-query and reading its output
 * through a pipe. The path is expanded into its merged /usr names both for the question and for
 * matching the answer, so both sides must go on using the same expansion. A failed path lookup,
 * pipe or start ends as "no package", without an error for the caller.
 */
#include "update/paketverwaltung.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

extern char** environ;

namespace updater {

namespace fs = std::filesystem;

namespace {

// The same file under the names merged /usr gives it.
std::vector<std::string> namen_von(const fs::path& pfad) {
    std::vector<std::string> namen{pfad.string()};
    // /usr/lib/x also yields /lib/x: substr(4) drops "/usr" and keeps the slash.
    if (namen.front().starts_with("/usr/")) namen.push_back(namen.front().substr(4));
    return namen;
}

}  // namespace

std::optional<std::string> paket_in_ausgabe(std::string_view ausgabe, const fs::path& pfad) {
    const auto namen = namen_von(pfad);
    while (!ausgabe.empty()) {
        const auto ende = ausgabe.find('\n');
        const std::string_view zeile = ausgabe.substr(0, ende);
        ausgabe = ende == std::string_view::npos ? std::string_view() : ausgabe.substr(ende + 1);
        // "diversion by …" lines name no owner; a path holds no ": " in dpkg's own output.
        const auto trenner = zeile.find(": ");
        // In "libc6:amd64: /lib/x" the separator is at 11, because the colon before the
        // architecture has no blank after it.
        if (zeile.starts_with("diversion ") || trenner == std::string_view::npos || trenner == 0) continue;
        const std::string_view datei = zeile.substr(trenner + 2);
        for (const auto& name : namen) {
            if (datei == name) return std::string(zeile.substr(0, trenner));
        }
    }
    return std::nullopt;
}

std::optional<std::string> eigenes_paket() {
    std::error_code fehler;
    const fs::path programm = fs::canonical("/proc/self/exe", fehler);
    if (fehler) return std::nullopt;
    const auto namen = namen_von(programm);

    int rohr[2];
    if (::pipe2(rohr, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    // The copy made by dup2 is not close-on-exec, so it survives into the child while both
    // original pipe ends close there.
    posix_spawn_file_actions_adddup2(&aktionen, rohr[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&aktionen, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&aktionen, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> argumente{"dpkg-query", "-S", "--"};
    argumente.insert(argumente.end(), namen.begin(), namen.end());
    std::vector<char*> argv;
    for (auto& a : argumente) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t kind = -1;
    const int gestartet = ::posix_spawnp(&kind, "dpkg-query", &aktionen, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&aktionen);
    ::close(rohr[1]);
    std::string ausgabe;
    if (gestartet == 0) {
        std::array<char, 4096> puffer;
        // End of file comes once no write end is open, which is why the parent closes its own
        // before reading.
        for (;;) {
            const auto n = ::read(rohr[0], puffer.data(), puffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            ausgabe.append(puffer.data(), static_cast<std::size_t>(n));
        }
        int status = 0;
        // Waited for after reading, since a child blocked on a full pipe could not exit. The
        // status is not used; the output alone decides.
        while (::waitpid(kind, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(rohr[0]);
    return paket_in_ausgabe(ausgabe, programm);
}

}  // namespace updater
