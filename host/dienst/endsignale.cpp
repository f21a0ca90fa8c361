/*
 * Uses one signal set for both blocking and waiting, since sigwait needs its signals blocked
 * beforehand to catch them reliably.
 */
#include "dienst/endsignale.hpp"

#include <pthread.h>

namespace dienst {

Endsignale::Endsignale() {
    sigemptyset(&signale_);
    sigaddset(&signale_, SIGINT);
    sigaddset(&signale_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signale_, nullptr);
}

void Endsignale::warte() const {
    int signal = 0;
    sigwait(&signale_, &signal);
}

}  // namespace dienst
