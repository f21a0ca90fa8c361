/*
 * Detects the format by running the streaming XML reader with a filter for the head record and
 * stopping at the first match. The root element and that head then go to werte, which either names
 * a format and version or refuses with the line and what was expected. The contents of the data
 * records are not judged here.
 */
#include "erkennung.hpp"

#include <optional>

#include "xml_strom.hpp"
#include "zahl.hpp"

namespace rvimport {
namespace {

// Filled by the callback from merke, which holds a reference to it, so it must live until the read
// has returned.
struct Funde {
    std::optional<Element> kopf;  // DWA: FD, ISYBAU: Version
};

IstSatz kopfSatz() {
    // Asks for both heads at once, because the root is not known when the filter is built.
    return [](const std::vector<std::string>& p) {
        return p.size() == 2 && ((p[0] == "DATA" && p[1] == "FD") || (p[0] == "Identifikation" && p[1] == "Version"));
    };
}

Empfang merke(Funde& f) {
    return [&f](Element&& e) -> std::expected<bool, std::string> {
        f.kopf = std::move(e);
        return false;  // the head is all detection needs
    };
}

std::string ort(std::string_view name, long zeile) { return std::string(name) + ": Zeile " + std::to_string(zeile) + ": "; }

// f is a reference, so its content is looked at after the read passed as first argument has filled
// it. A read error comes before all other checks.
std::expected<Erkannt, std::string> werte(std::expected<Wurzel, std::string> wurzel, const Funde& f, std::string_view name) {
    if (!wurzel) return std::unexpected(wurzel.error());
    const Wurzel& w = *wurzel;
    if (w.name == "DATA") {
        if (!f.kopf)
            return std::unexpected(ort(name, w.zeile) + "DWA-M-150-Datei ohne Formatangabe – erwartet <FD> mit FD001 (Formatstand) und FD002 (Typ)");
        std::string stand(f.kopf->wert("FD001"));
        std::string typ(f.kopf->wert("FD002"));
        long z = f.kopf->zeile;
        // "MM-YYYY": 04-2010 and later
        auto monat = stand.size() == 7 && stand[2] == '-' ? zahl(stand.substr(0, 2)) : std::nullopt;
        // "04-2010" has 7 characters with "-" at index 2, so the month is "04" and the year
        // "2010". Any other shape leaves both empty and is refused below.
        auto jahr = stand.size() == 7 && stand[2] == '-' ? zahl(stand.substr(3)) : std::nullopt;
        if (!monat || !jahr || *monat < 1 || *monat > 12)
            return std::unexpected(ort(name, z) + "DWA-M-150-Formatstand „" + stand + "“ nicht lesbar – erwartet FD001 wie „04-2010“");
        // Compares in months: 04-2010 is 24124 and passes, 03-2010 is 24123 and does not.
        if (*jahr * 12 + *monat < 2010 * 12 + 4)
            return std::unexpected(ort(name, z) + "DWA-M-150-Formatstand „" + stand + "“ wird nicht unterstützt – erwartet 04-2010 oder neuer");
        if (typ != "B")
            return std::unexpected(ort(name, z) + "DWA-M-150-Typ „" + typ + "“ wird nicht unterstützt – erwartet FD002 „B“");
        return Erkannt{Format::Dwa, stand};
    }
    if (w.name == "Identifikation") {
        // The namespace is tested before the version, since <Identifikation> alone does not prove
        // an ISYBAU file.
        if (w.namensraum != ISYBAU_NAMENSRAUM)
            return std::unexpected(ort(name, w.zeile) + "Namensraum „" + w.namensraum + "“ – erwartet ISYBAU XML („" +
                                   std::string(ISYBAU_NAMENSRAUM) + "“)");
        if (!f.kopf) return std::unexpected(ort(name, w.zeile) + "ISYBAU-XML-Datei ohne <Version> – erwartet 2006, 2013 oder 2017");
        std::string v(getrimmt(f.kopf->text));
        // "2013-02" is matched by "2013", so the month does not matter; the full text is kept as
        // version.
        std::string jahr = v.substr(0, 4);
        if (jahr == "2006") return Erkannt{Format::Isybau2006, v};
        if (jahr == "2013") return Erkannt{Format::Isybau2013, v};
        if (jahr == "2017") return Erkannt{Format::Isybau2017, v};
        return std::unexpected(ort(name, f.kopf->zeile) + "ISYBAU-XML-Version „" + v +
                               "“ wird nicht unterstützt – erwartet 2006, 2013 oder 2017");
    }
    return std::unexpected(ort(name, w.zeile) + "unbekanntes Wurzelelement <" + w.name +
                           "> – erwartet <DATA> (DWA-M 150) oder <Identifikation> (ISYBAU XML)");
}

}  // namespace

std::expected<Erkannt, std::string> erkenne(const std::filesystem::path& datei) {
    Funde f;
    return werte(liesDatei(datei, kopfSatz(), merke(f)), f, datei.string());
}

std::expected<Erkannt, std::string> erkenneSpeicher(std::string_view daten, std::string_view name) {
    Funde f;
    return werte(liesSpeicher(daten, name, kopfSatz(), merke(f)), f, name);
}

// Gives "DWA-M 150 (04-2010)" or "ISYBAU XML 2013-02"; the year is already part of the version, so
// the ISYBAU formats share one branch.
std::string formatName(const Erkannt& e) {
    switch (e.format) {
        case Format::Dwa: return "DWA-M 150 (" + e.version + ")";
        default: return "ISYBAU XML " + e.version;
    }
}

}  // namespace rvimport
