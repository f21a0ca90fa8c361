/*
 * Replaces the installed application folder by the content of a package. eigene_anwendung says
 * which folder and program are meant, download_datei supplies a descriptor for the package, and
 * installiere unpacks that into a sibling, checks it there and exchanges the folders last. Until
 * the exchange, failures after creating the sibling go through one lambda that removes it again.
 */
#include "update/anwendungsordner.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "update/auspacken.hpp"

namespace updater {

namespace fs = std::filesystem;

namespace {

// The default argument is evaluated at each call, so errno must not be overwritten between the
// failing call and this one.
std::string systemfehler(int nummer = errno) { return std::error_code(nummer, std::generic_category()).message(); }

// Removes a tree even where the package left folders without write permission.
void entferne(const fs::path& ordner) {
    std::error_code fehler;
    for (auto it = fs::recursive_directory_iterator(ordner, fehler); !fehler && it != fs::recursive_directory_iterator();
         it.increment(fehler)) {
        // is_directory follows links, so links are excluded; otherwise the permissions of a folder
        // outside the tree could change. The iterator descends after this step, when the folder is
        // already readable.
        if (it->is_directory(fehler) && !it->is_symlink(fehler)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, fehler);
        }
    }
    fs::permissions(ordner, fs::perms::owner_all, fs::perm_options::add, fehler);
    fs::remove_all(ordner, fehler);
}

bool ist_programm(const fs::path& pfad) {
    struct stat info {};
    // stat follows links, so a link to an executable file counts too. The file type is tested
    // because folders also carry the execute bit.
    return ::stat(pfad.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

}  // namespace

std::expected<Anwendung, std::string> eigene_anwendung() {
    std::error_code fehler;
    // The kernel's link to the running binary. Ask before installing: after the exchange it leads
    // to the old program in the sibling.
    const fs::path programm = fs::canonical("/proc/self/exe", fehler);
    if (fehler) return std::unexpected("das laufende Programm ist nicht auffindbar: " + fehler.message());
    Anwendung anwendung{programm.parent_path(), programm.filename().string()};
    if (!fs::exists(anwendung.ordner / MARKE, fehler)) {
        return std::unexpected("das Programm läuft nicht aus einem installierten Anwendungsordner (" +
                               (anwendung.ordner / MARKE).string() + " fehlt)");
    }
    return anwendung;
}

// The caller owns the returned descriptor and closes it.
std::expected<int, std::string> download_datei(const fs::path& ordner) {
    std::error_code fehler;
    const fs::path temp = fs::temp_directory_path(fehler);
    for (const fs::path& wo : {ordner, fehler ? fs::path("/tmp") : temp}) {
        if (wo.empty()) continue;
        int datei = ::open(wo.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        // EISDIR comes from kernels that do not know O_TMPFILE. Other errors, such as a missing
        // write permission, move on to the next folder.
        if (datei < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
            // File systems without anonymous files: a named one, removed at once.
            std::string muster = (wo / ".rovena-update-XXXXXX").string();
            // mkostemp writes the final name into `muster`, which unlink then needs.
            datei = ::mkostemp(muster.data(), O_CLOEXEC);
            if (datei >= 0) ::unlink(muster.c_str());
        }
        if (datei >= 0) return datei;
    }
    return std::unexpected("keine temporäre Datei anlegbar: " + systemfehler());
}

std::expected<void, std::string> installiere(int paket, const Anwendung& anwendung) {
    const fs::path eltern = anwendung.ordner.parent_path();
    // A folder "viewer" gets a sibling like ".viewer.neu-a1B2c3". It shares the parent because a
    // rename cannot cross file systems.
    std::string muster = (eltern / ("." + anwendung.ordner.filename().string() + ".neu-XXXXXX")).string();
    if (::mkdtemp(muster.data()) == nullptr) {
        return std::unexpected("im Ordner " + eltern.string() + " kann nichts angelegt werden: " + systemfehler());
    }
    const fs::path neu = muster;
    // The reason is passed as finished text, so the cleanup cannot change the errno it was made
    // from.
    const auto scheitere = [&neu](std::string grund) {
        entferne(neu);
        return std::unexpected(std::move(grund));
    };

    if (auto ok = packe_aus(paket, neu); !ok) return scheitere(ok.error());
    std::error_code fehler;
    if (!fs::exists(neu / MARKE, fehler)) {
        return scheitere("das Paket ist kein Anwendungsordner (" + std::string(MARKE) + " fehlt)");
    }
    // The program must keep its file name; a package that renames it is refused while the old
    // version is still in place.
    if (!ist_programm(neu / anwendung.programm)) {
        return scheitere("das Paket enthält kein Programm „" + anwendung.programm + "“");
    }
    // The new folder replaces the old one with the old one's permissions (mkdtemp made it private).
    struct stat alt {};
    // The mask drops the file type: 040755 becomes 0755.
    if (::stat(anwendung.ordner.c_str(), &alt) != 0 || ::chmod(neu.c_str(), alt.st_mode & 07777) != 0) {
        return scheitere("die Rechte des Anwendungsordners lassen sich nicht übernehmen: " + systemfehler());
    }
    // Everything on disk before the switch, so that a power cut cannot leave a swapped-in
    // folder with empty files.
    if (const int ordner = ::open(neu.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); ordner >= 0) {
        ::syncfs(ordner);
        ::close(ordner);
    }
    // The exchange needs both folders to exist and swaps them in one step; a plain rename cannot
    // replace a folder that has content. If the file system does not support it, the old version
    // stays.
    if (::renameat2(AT_FDCWD, neu.c_str(), AT_FDCWD, anwendung.ordner.c_str(), RENAME_EXCHANGE) != 0) {
        return scheitere("der Anwendungsordner " + anwendung.ordner.string() + " lässt sich nicht austauschen: " +
                         systemfehler());
    }
    // The old version now sits in the sibling; the running program keeps its open files.
    entferne(neu);
    return {};
}

}  // namespace updater
