// Any bytes as an exchange file for one reader (RV_FUZZ_FORMAT picks it): recognising the
// format, reading with that reader regardless of what the bytes claim to be, and mapping the
// result to project.json must end in a project or a refusal text, never in a crash, a leak or
// undefined behaviour; what the mapping writes must be JSON.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "abbildung.hpp"
#include "einlesen.hpp"
#include "erkennung.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    std::string_view text(reinterpret_cast<const char*>(daten), groesse);
    (void)rvimport::erkenneSpeicher(text, "fuzz.xml");
    rvimport::Bestand b;
    auto r = rvimport::liesEinSpeicher(text, "fuzz.xml", b, static_cast<rvimport::Format>(RV_FUZZ_FORMAT));
    if (!r) {
        if (r.error().empty()) __builtin_trap();
        return 0;
    }
    rvimport::Medienverzeichnis keine;
    rvimport::Optionen o;
    o.name = "Fuzz";
    std::ostringstream projekt;
    rvimport::bilde(std::move(b), keine, o, projekt);
    if (!nlohmann::json::accept(projekt.str())) __builtin_trap();
    return 0;
}
