/*
 * Walks the arguments once from left to right and stops at the first one it cannot use. A repeated
 * --port replaces the earlier value, whereas a second project is refused.
 */
#include "dienst/aufruf.hpp"

namespace dienst {
namespace {

std::expected<std::uint16_t, std::string> lies_port(const std::string& text) {
    // The length and digit tests run before stoul, which therefore sees one to five digits and
    // cannot throw: "65535" passes, "65536" is refused, "00080" gives 80.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(text) > 65535)
        return std::unexpected("Ungültiger Port: \"" + text + "\" (erwartet eine Zahl von 0 bis 65535)");
    return static_cast<std::uint16_t>(std::stoul(text));
}

}  // namespace

std::expected<Aufruf, std::string> lies_aufruf(const std::vector<std::string>& argumente) {
    Aufruf aufruf;
    bool nur_noch_namen = false;
    for (std::size_t i = 0; i < argumente.size(); ++i) {
        const std::string& a = argumente[i];
        if (!nur_noch_namen && a == "--") {
            nur_noch_namen = true;
        } else if (!nur_noch_namen && a == "--port") {
            if (i + 1 == argumente.size()) return std::unexpected("--port braucht eine Zahl");
            // The next word is taken whatever it looks like, so "--port --" is refused as a port
            // and does not end the options.
            auto port = lies_port(argumente[++i]);
            if (!port) return std::unexpected(port.error());
            aufruf.port = *port;
        } else if (!nur_noch_namen && a.starts_with("--port=")) {
            auto port = lies_port(a.substr(7));
            if (!port) return std::unexpected(port.error());
            aufruf.port = *port;
        } else if (!nur_noch_namen && a.starts_with("-") && a != "-") {
            // A lone "-" passes this test and counts as a project.
            return std::unexpected("Unbekannte Option: " + a);
        } else if (aufruf.projekt) {
            return std::unexpected("Mehr als eine Projektdatei angegeben: " + a);
        } else {
            aufruf.projekt = a;
        }
    }
    return aufruf;
}

}  // namespace dienst
