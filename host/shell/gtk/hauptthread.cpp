/*
 * Queues a closure from any thread for GLib's main loop, which runs it once on a later pass, not
 * inside this call, then deletes it.
 */
#include <glib.h>

#include "shell/shell.hpp"

namespace shell {

void im_hauptthread(std::function<void()> arbeit) {
    auto* auftrag = new std::function<void()>(std::move(arbeit));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer daten) -> gboolean {
            (*static_cast<std::function<void()>*>(daten))();
            return G_SOURCE_REMOVE;
        },
        auftrag, [](gpointer daten) { delete static_cast<std::function<void()>*>(daten); });
}

}  // namespace shell
