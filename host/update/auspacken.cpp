/*
 * Unpacks a tar archive in one pass with libarchive, one handle reading and another writing to
 * disk. Each member's path and link target is checked first, then the entry is rewritten to an
 * absolute path below the target and extracted. When everything is written, a second walk resolves
 * the links as they lie on disk. Errors end the work at once and leave the files written so far.
 */
#include "update/auspacken.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

namespace updater {

namespace fs = std::filesystem;

namespace {

// Reading and writing handles have different release functions, hence two deleters; they also
// cover the early returns in packe_aus.
struct LeserLoeschen {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct SchreiberLoeschen {
    void operator()(archive* a) const { archive_write_free(a); }
};

std::string in_anfuehrung(std::string_view pfad) { return "„" + std::string(pfad) + "“"; }

// A member's path inside the target, or the reason it would land outside. "./" prefixes are
// dropped; "" names the target itself.
std::expected<fs::path, std::string> innerer_pfad(std::string_view name) {
    // Needed before any joining: appending an absolute path with "/" would replace the target
    // folder instead of extending it.
    if (name.starts_with('/')) return std::unexpected("das Paket enthält den absoluten Pfad " + in_anfuehrung(name));
    fs::path pfad;
    for (const auto& teil : fs::path(name)) {
        // Refused wherever it stands, even in "a/../b", which would stay inside.
        if (teil == "..") {
            return std::unexpected("das Paket enthält den Pfad " + in_anfuehrung(name) +
                                   ", der aus dem Anwendungsordner hinausführt");
        }
        // Doubled or trailing slashes and "." vanish: "./bin//x/" becomes "bin/x".
        if (teil == "." || teil.empty()) continue;
        pfad /= teil;
    }
    return pfad;
}

// Whether a link at `pfad` (inside) with the relative `ziel` stays inside, read as written.
bool bleibt_innen(const fs::path& pfad, std::string_view ziel) {
    if (ziel.empty() || ziel.starts_with('/')) return false;
    // Depth of the folder holding the link, counted from the target. For "lib/a/l" it is 2, so
    // "../../x" goes 1, 0, 1 and stays inside, while "../../../x" reaches -1 and is refused.
    // Dropping below 0 is final, even if later parts lead back in.
    int tiefe = 0;
    for (const auto& teil : pfad.parent_path()) {
        if (!teil.empty() && teil != ".") ++tiefe;
    }
    for (const auto& teil : fs::path(ziel)) {
        if (teil == "..") {
            if (--tiefe < 0) return false;
        } else if (!teil.empty() && teil != ".") {
            ++tiefe;
        }
    }
    return true;
}

// After unpacking, every link is resolved as the file system does: a chain of links that,
// read one by one, looked harmless must not lead out either.
std::expected<void, std::string> pruefe_verknuepfungen(const fs::path& ziel) {
    std::error_code fehler;
    // Resolved as well, because the link targets below are compared with it as plain text.
    const fs::path wurzel = fs::canonical(ziel, fehler);
    if (fehler) return std::unexpected(fehler.message());
    for (auto it = fs::recursive_directory_iterator(ziel, fehler); !fehler && it != fs::recursive_directory_iterator();
         it.increment(fehler)) {
        // The iterator does not enter linked folders, so the walk itself stays in the tree.
        if (!it->is_symlink(fehler)) continue;
        // Unlike canonical, this accepts a path whose last parts do not exist.
        const fs::path aufgeloest = fs::weakly_canonical(it->path(), fehler);
        if (fehler) return std::unexpected(fehler.message());
        const auto rel = aufgeloest.lexically_relative(wurzel);
        // Below "/opt/v", a link to "/opt/v/lib" gives "lib" and one to "/opt/x" gives "../x",
        // which is refused. A link to the root itself gives "." and passes.
        if (rel.empty() || *rel.begin() == "..") {
            return std::unexpected("die Verknüpfung " + in_anfuehrung(it->path().lexically_relative(ziel).string()) +
                                   " zeigt aus dem Anwendungsordner hinaus");
        }
    }
    if (fehler) return std::unexpected(fehler.message());
    return {};
}

}  // namespace

std::expected<void, std::string> packe_aus(int datei, const fs::path& ziel) {
    // Whoever wrote the package through this descriptor left the offset at its end.
    if (::lseek(datei, 0, SEEK_SET) != 0) return std::unexpected(std::error_code(errno, std::generic_category()).message());
    std::unique_ptr<archive, LeserLoeschen> leser(archive_read_new());
    std::unique_ptr<archive, SchreiberLoeschen> schreiber(archive_write_disk_new());
    // Accepts whichever compressions the installed libarchive supports; the formats below limit
    // the content to tar.
    archive_read_support_filter_all(leser.get());
    archive_read_support_format_tar(leser.get());
    archive_read_support_format_gnutar(leser.get());
    // Paths are made absolute below the target (a relative path would depend on the process's
    // working folder, which other threads share); writing through a link is refused.
    archive_write_disk_set_options(schreiber.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                        ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                        ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    if (archive_read_open_fd(leser.get(), datei, 1 << 16) != ARCHIVE_OK) {
        return std::unexpected("das Paket ist kein lesbares Archiv: " + std::string(archive_error_string(leser.get())));
    }
    bool leer = true;
    for (;;) {
        archive_entry* eintrag = nullptr;
        const int status = archive_read_next_header(leser.get(), &eintrag);
        if (status == ARCHIVE_EOF) break;
        // Warnings count as failures too, so a damaged archive is not installed in part.
        if (status != ARCHIVE_OK) {
            return std::unexpected("das Paket ist kein lesbares Archiv: " + std::string(archive_error_string(leser.get())));
        }
        const char* roh = archive_entry_pathname(eintrag);
        // A missing name becomes "" and is skipped below like the root entry.
        const std::string name = roh ? roh : "";
        const auto pfad = innerer_pfad(name);
        if (!pfad) return std::unexpected(pfad.error());
        // Skipped before `leer` is cleared, so an archive holding just its root still counts as
        // empty.
        if (pfad->empty()) continue;  // the archive's own root "./"

        if (const char* verweis = archive_entry_hardlink(eintrag)) {
            // A hard link names another member from the archive's root, not from its own folder.
            // It therefore gets the same check and the same absolute prefix as a member's path.
            const auto auf = innerer_pfad(verweis);
            if (!auf) return std::unexpected(auf.error());
            archive_entry_set_hardlink(eintrag, (ziel / *auf).c_str());
        } else {
            const auto art = archive_entry_filetype(eintrag);
            if (art == AE_IFLNK) {
                const char* ziel_der_verknuepfung = archive_entry_symlink(eintrag);
                // A symbolic link is only checked and keeps its relative target, so it still fits
                // after the folder is renamed. A missing target becomes "" and is refused.
                if (!bleibt_innen(*pfad, ziel_der_verknuepfung ? ziel_der_verknuepfung : "")) {
                    return std::unexpected("die Verknüpfung " + in_anfuehrung(name) +
                                           " zeigt aus dem Anwendungsordner hinaus");
                }
            } else if (art != AE_IFREG && art != AE_IFDIR) {
                // Device nodes, pipes and sockets end up here.
                return std::unexpected("das Paket enthält die Sonderdatei " + in_anfuehrung(name));
            }
        }
        // No set-user-id programs and nothing writable for others in the application.
        archive_entry_set_perm(eintrag, archive_entry_perm(eintrag) & 0755);
        // Set after the checks, which need the path as the archive gives it.
        archive_entry_set_pathname(eintrag, (ziel / *pfad).c_str());
        // Writes the entry with its data; here, too, a warning ends the unpacking.
        if (archive_read_extract2(leser.get(), eintrag, schreiber.get()) != ARCHIVE_OK) {
            const char* text = archive_error_string(schreiber.get());
            if (text == nullptr) text = archive_error_string(leser.get());
            return std::unexpected(in_anfuehrung(name) + " konnte nicht geschrieben werden: " +
                                   std::string(text ? text : "unbekannter Fehler"));
        }
        leer = false;
    }
    // Closing applies what libarchive has put off, such as the times and permissions of folders,
    // so its result counts like that of a write.
    if (archive_write_close(schreiber.get()) != ARCHIVE_OK) {
        return std::unexpected(std::string(archive_error_string(schreiber.get())));
    }
    if (leer) return std::unexpected(std::string("das Paket ist leer"));
    // Comes last because a link may pass through another one that is unpacked later.
    return pruefe_verknuepfungen(ziel);
}

}  // namespace updater
