#pragma once
// The content security policy sent with index.html.
//
// Scripts: the page's own script files plus the hashes of the inline scripts as built; styles:
// own origin and inline; images, media and connections: own origin, blob: (and data: for
// images) and the places the project data comes from. No page may frame it, and no <base>
// element may move its relative addresses elsewhere.
#include <cstdint>
#include <string>
#include <string_view>

namespace assets {

// For the window: the page comes from the shell's own asset scheme, the project from the rv
// scheme in both its forms, the scheme itself ("rv:") and its http form on the loopback
// server, http://127.0.0.1:{port}, known only once that server runs. The command channel is
// named by the shell (its scheme name without ':'; empty when the bridge needs no address).
// Scripts come from the page's own origin: the asset scheme serves the page's files and
// nothing else.
std::string richtlinie_fenster(std::uint16_t port, std::string_view kanal);

// For the headless serve mode: page and project (under /rv/) share one origin, so the own
// origin covers images, media and connections. Scripts are named file by file, by both names
// the server answers to on its port: a project entry such as "evil.js" comes from the same
// origin and must never run.
std::string richtlinie_dienst(std::uint16_t port);

}  // namespace assets
