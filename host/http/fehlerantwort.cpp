#include "http/fehlerantwort.hpp"

#include <nlohmann/json.hpp>

namespace http {

Antwort fehlerantwort(int status, std::string_view text, Kopfzeilen kopfzeilen) {
    Antwort antwort;
    antwort.status = status;
    antwort.kopfzeilen = std::move(kopfzeilen);
    antwort.kopfzeilen.erase("Content-Type");
    antwort.kopfzeilen.emplace("Content-Type", "application/json");
    if (!kopfwert(antwort.kopfzeilen, "Cache-Control")) antwort.kopfzeilen.emplace("Cache-Control", "no-store");
    const nlohmann::json koerper = {{"fehler", text}};
    antwort.koerper = koerper.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return antwort;
}

}  // namespace http
