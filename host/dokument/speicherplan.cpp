/*
 * Plans a save without writing anything: the cleaned name is either joined to the given test
 * folder or put into a proposal for the dialog. The environment comes in as a function, so the
 * search for the Downloads folder can run on substituted variables.
 */
#include "dokument/speicherplan.hpp"

#include <cstdlib>
#include <system_error>

#include "dokument/sauber.hpp"

namespace dokument {

namespace {

bool endet_auf_pdf(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ende = name.substr(name.size() - 4);
    for (auto& c : ende) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return ende == ".pdf";
}

std::optional<std::filesystem::path> downloads_ordner(const Umgebung& umgebung) {
    auto heim = umgebung("USERPROFILE");
    if (!heim) heim = umgebung("HOME");
    // The first variable that is set decides: an empty USERPROFILE ends the search even if HOME
    // has a value. An empty home would otherwise give the relative path "Downloads".
    if (!heim || heim->empty()) return std::nullopt;
    std::filesystem::path ordner = std::filesystem::path(*heim) / "Downloads";
    std::error_code fehler;
    // With the error_code overload a missing or inaccessible folder does not throw; the proposal
    // just has no start folder.
    if (!std::filesystem::is_directory(ordner, fehler)) return std::nullopt;
    return ordner;
}

}  // namespace

std::optional<std::string> prozessumgebung(const char* name) {
    const char* wert = std::getenv(name);
    if (wert == nullptr) return std::nullopt;
    return std::string(wert);
}

std::variant<std::filesystem::path, Dialogvorgabe> plane_speichern(std::string_view name,
                                                                   const std::optional<std::filesystem::path>& testordner,
                                                                   const Umgebung& umgebung) {
    std::string sauberer_name = sauber(name);
    if (testordner) return *testordner / sauberer_name;
    Dialogvorgabe vorgabe;
    vorgabe.titel = "Bericht speichern";
    // Has to come before the next line, which moves the name away.
    vorgabe.nur_pdf = endet_auf_pdf(sauberer_name);
    vorgabe.name = std::move(sauberer_name);
    vorgabe.startordner = downloads_ordner(umgebung);
    return vorgabe;
}

}  // namespace dokument
