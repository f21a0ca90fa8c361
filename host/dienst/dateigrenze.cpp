/*
 * Raises the soft descriptor limit to the hard one; main does this before Server::starte reads it.
 */
#include "dienst/dateigrenze.hpp"

#include <sys/resource.h>

namespace dienst {

void hebe_dateigrenze() {
    rlimit grenze{};
    if (::getrlimit(RLIMIT_NOFILE, &grenze) != 0 || grenze.rlim_cur >= grenze.rlim_max) return;
    grenze.rlim_cur = grenze.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &grenze);
}

}  // namespace dienst
