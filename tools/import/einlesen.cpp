#include "einlesen.hpp"

#include "leser.hpp"

namespace rvimport {
namespace {

Leser leserFuer(Format f, Bestand& b, const std::string& name) {
    switch (f) {
        case Format::Dwa: return dwaLeser(b, name);
        case Format::Isybau2006: return isybauLeser(b, ISYBAU_2006, name);
        case Format::Isybau2013: return isybauLeser(b, ISYBAU_2013, name);
        case Format::Isybau2017: break;
    }
    return isybauLeser(b, ISYBAU_2017, name);
}

std::expected<Erkannt, std::string> fertig(std::expected<Wurzel, std::string> r, Erkannt e, Bestand& b) {
    if (!r) return std::unexpected(r.error());
    b.formate.push_back(formatName(e));
    return e;
}

}  // namespace

std::expected<Erkannt, std::string> liesEin(const std::filesystem::path& datei, Bestand& b) {
    auto e = erkenne(datei);
    if (!e) return e;
    Leser l = leserFuer(e->format, b, datei.filename().string());
    return fertig(liesDatei(datei, l.istSatz, l.satz), *e, b);
}

std::expected<Erkannt, std::string> liesEinSpeicher(std::string_view daten, std::string_view name, Bestand& b,
                                                   std::optional<Format> nur) {
    Erkannt e{nur.value_or(Format::Dwa), ""};
    if (!nur) {
        auto erkannt = erkenneSpeicher(daten, name);
        if (!erkannt) return erkannt;
        e = *erkannt;
    }
    Leser l = leserFuer(e.format, b, std::string(name));
    return fertig(liesSpeicher(daten, name, l.istSatz, l.satz), e, b);
}

}  // namespace rvimport
