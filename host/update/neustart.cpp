#include "update/neustart.hpp"

#include <linux/close_range.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace updater {

std::expected<void, std::string> starte_neu(const std::filesystem::path& programm) {
    // The arguments as the kernel keeps them: NUL-separated, argv[0] first.
    std::ifstream zeile("/proc/self/cmdline", std::ios::binary);
    const std::string roh{std::istreambuf_iterator<char>(zeile), std::istreambuf_iterator<char>()};
    std::vector<std::string> argumente;
    for (std::size_t anfang = 0; anfang < roh.size();) {
        const auto ende = roh.find('\0', anfang);
        argumente.push_back(roh.substr(anfang, ende - anfang));
        if (ende == std::string::npos) break;
        anfang = ende + 1;
    }
    if (argumente.empty()) argumente.push_back(programm.string());
    std::vector<char*> argv;
    for (auto& a : argumente) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Sockets, the display connection and files of this process must not live on in the new
    // one: the new program binds its own, and the desktop sees the old connection end.
    ::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
    ::execv(programm.c_str(), argv.data());
    return std::unexpected(std::error_code(errno, std::generic_category()).message());
}

}  // namespace updater
