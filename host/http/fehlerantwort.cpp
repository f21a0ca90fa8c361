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
    // The object is written by hand around the escaped text: this answer is also what a
    // request gets when memory runs out, and a JSON object that fails half-built frees its
    // members with an allocation inside its destructor, which ends the process. A JSON string
    // frees without one.
    const nlohmann::json wert = text;
    antwort.koerper = "{\"fehler\":" + wert.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}";
    return antwort;
}

}  // namespace http
