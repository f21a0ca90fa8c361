/*
 * Runs ffprobe and ffmpeg as child processes to decide whether a video plays as it is and to
 * convert it to H.264. The calls go through starte, which collects output, error text and exit
 * status. The conversion first asks for the duration, because ffmpeg reports a position and the
 * caller wants a share from 0 to 1; without a duration it still runs and reports only the final
 * 1.0.
 */
#include "video.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "medien.hpp"
#include "zahl.hpp"

extern char** environ;

namespace rvimport {
namespace {

struct Lauf {
    int status = -1;
    std::string ausgabe;
    std::string fehler;
};

// Runs `argumente` (found on PATH), reading its standard output line by line into `zeile`;
// its standard error is kept for the message.
std::expected<Lauf, std::string> starte(const std::vector<std::string>& argumente,
                                        const std::function<void(const std::string&)>& zeile = {}) {
    int aus[2], err[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copies that dup2 puts on 1
    // and 2 do not carry the flag and stay open.
    if (::pipe2(aus, O_CLOEXEC) != 0) return std::unexpected(std::string("pipe: ") + std::strerror(errno));
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(aus[0]);
        ::close(aus[1]);
        return std::unexpected(std::string("pipe: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, aus[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    std::vector<char*> argv;
    for (const std::string& a : argumente) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int r = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    // The parent's write ends are closed straight after the spawn; as long as one stayed open
    // here, the reads below would never see the end of the output.
    posix_spawn_file_actions_destroy(&fa);
    ::close(aus[1]);
    ::close(err[1]);
    if (r != 0) {
        ::close(aus[0]);
        ::close(err[0]);
        return std::unexpected(argumente[0] + " nicht startbar: " + std::strerror(r));
    }
    Lauf lauf;
    // stderr goes to a thread-free loop: read both until both end (ffmpeg writes little to stderr)
    std::string offen;
    char puffer[4096];
    bool ausOffen = true, errOffen = true;
    while (ausOffen || errOffen) {
        fd_set menge;
        FD_ZERO(&menge);
        if (ausOffen) FD_SET(aus[0], &menge);
        if (errOffen) FD_SET(err[0], &menge);
        if (::select(std::max(aus[0], err[0]) + 1, &menge, nullptr, nullptr, nullptr) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ausOffen && FD_ISSET(aus[0], &menge)) {
            ssize_t n = ::read(aus[0], puffer, sizeof puffer);
            if (n <= 0) ausOffen = false;
            else {
                offen.append(puffer, static_cast<std::size_t>(n));
                // A read can stop in the middle of a line. From "ab\ncd" the line "ab" is passed
                // on, and "cd" waits in offen for its newline.
                for (std::size_t p; (p = offen.find('\n')) != std::string::npos;) {
                    std::string z = offen.substr(0, p);
                    offen.erase(0, p + 1);
                    if (zeile) zeile(z);
                    else if (lauf.ausgabe.size() < (1u << 20)) lauf.ausgabe += z + "\n";
                }
            }
        }
        if (errOffen && FD_ISSET(err[0], &menge)) {
            ssize_t n = ::read(err[0], puffer, sizeof puffer);
            // Beyond 64 KiB the error text is dropped but still read, so that the child does not
            // block on a full pipe.
            if (n <= 0) errOffen = false;
            else if (lauf.fehler.size() < (64u << 10)) lauf.fehler.append(puffer, static_cast<std::size_t>(n));
        }
    }
    if (!offen.empty() && !zeile && lauf.ausgabe.size() < (1u << 20)) lauf.ausgabe += offen;
    ::close(aus[0]);
    ::close(err[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal gets 128 plus the signal number, as in a shell: signal 9 gives
    // 137. Callers need only compare with 0.
    lauf.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return lauf;
}

std::optional<double> dauer(const std::filesystem::path& video) {
    auto l = starte({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "default=nw=1:nk=1", video.string()});
    if (!l || l->status != 0) return std::nullopt;
    return zahl(l->ausgabe);
}

}  // namespace

bool spieltImFenster(const std::filesystem::path& video) {
    // the containers of older exports never hold what the window plays: no need to ask ffprobe
    std::string endung = klein(video.extension().string());
    for (const char* nie : {".mpg", ".mpeg", ".m2v", ".vob", ".avi", ".wmv", ".ts", ".m2ts"})
        if (endung == nie) return false;
    auto l = starte({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                     "stream=codec_name:format=format_name", "-of", "default=nw=1", video.string()});
    // Two failures are told apart: if ffprobe could not be started, the extension decides; if it
    // ran and reported an error, the video counts as not playable.
    if (!l || l->status != 0) {
        // without ffprobe: only the MP4 names are taken to play
        return l ? false : endung == ".mp4" || endung == ".m4v";
    }
    // Codec and container must both fit. The container is searched for as a part of the text
    // because ffprobe lists several format names for MP4 files.
    return l->ausgabe.find("codec_name=h264") != std::string::npos && l->ausgabe.find("mp4") != std::string::npos;
}

std::expected<void, std::string> wandleUm(const std::filesystem::path& quelle, const std::filesystem::path& ziel,
                                          const std::function<void(double)>& anteil) {
    std::optional<double> gesamt = dauer(quelle);
    auto zeile = [&](const std::string& z) {
        // "-progress" writes key=value lines; out_time_us is the position reached
        if (!gesamt || *gesamt <= 0 || !anteil) return;
        // Both keys are 12 characters long, and ffmpeg writes microseconds under either. With a
        // duration of 120 s, the value 30000000 gives 30 / 120 = 0.25.
        if (z.starts_with("out_time_us=") || z.starts_with("out_time_ms="))
            if (auto us = zahl(z.substr(12)); us && *us >= 0) anteil(std::min(1.0, *us / 1e6 / *gesamt));
    };
    // The "?" makes the audio stream optional, so a silent film converts too. Progress goes to
    // pipe:1, the output that starte hands to zeile line by line.
    auto l = starte({"ffmpeg", "-nostdin", "-hide_banner", "-v", "error", "-y", "-i", quelle.string(), "-map", "0:v:0",
                     "-map", "0:a:0?", "-c:v", "libx264", "-preset", "veryfast", "-crf", "23", "-pix_fmt", "yuv420p",
                     "-c:a", "aac", "-movflags", "+faststart", "-progress", "pipe:1", "-nostats", ziel.string()},
                    zeile);
    if (!l) return std::unexpected(l.error());
    if (l->status != 0) {
        std::string f = l->fehler;
        while (!f.empty() && (f.back() == '\n' || f.back() == '\r')) f.pop_back();
        if (f.size() > 500) f = "…" + f.substr(f.size() - 500);
        return std::unexpected("ffmpeg konnte „" + quelle.filename().string() + "“ nicht umwandeln" + (f.empty() ? "" : ": " + f));
    }
    // The last progress line may fall short of the full duration, so success is reported as 1.0
    // explicitly.
    if (anteil) anteil(1.0);
    return {};
}

}  // namespace rvimport
