#include "http/ganze_antwort.hpp"

#include <new>

#include "http/fehlerantwort.hpp"

namespace http {

const Antwort& als_ganze(Antwort& antwort, const Antwort& kein_speicher) noexcept {
    if (antwort.kein_speicher) return kein_speicher;
    if (!antwort.strom) return antwort;
    try {
        auto ganz = lies_ganz(*antwort.strom);
        antwort.strom.reset();
        if (ganz) {
            antwort.koerper = std::move(*ganz);
            return antwort;
        }
        // The headers that describe the lost body go; those every answer carries stay.
        for (const char* name : {"Content-Length", "Content-Range", "Accept-Ranges"}) antwort.kopfzeilen.erase(name);
        antwort = fehlerantwort(500, ganz.error(), std::move(antwort.kopfzeilen));
        return antwort;
    } catch (...) {
        // Out of memory, or a reader that failed in a way it does not report.
        return kein_speicher;
    }
}

}  // namespace http
