/*
 * Turns the manifest text into a checked Manifest in two stages. The JSON is first copied field by
 * field, where a key of the wrong type is mostly treated as missing; only then do the format and
 * version rules decide whether the result is handed out. A refusal carries a text as its error, so
 * the caller never gets a half-checked manifest.
 */
#include "format/manifest.hpp"

#include <charconv>
#include <nlohmann/json.hpp>

#include "format/fehlertexte.hpp"

namespace rvformat {
namespace {

using nlohmann::json;

std::optional<std::uint64_t> als_zahl(const json& j) {
    if (j.is_number_unsigned()) return j.get<std::uint64_t>();
    if (j.is_number_integer() && j.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(j.get<std::int64_t>());
    if (j.is_number_float() && j.get<double>() >= 0) return static_cast<std::uint64_t>(j.get<double>());
    return std::nullopt;
}

Dateipruefung lies_pruefung(const json& d) {
    Dateipruefung p;
    if (auto it = d.find("pfad"); it != d.end() && it->is_string()) p.pfad = it->get<std::string>();
    if (auto it = d.find("groesse"); it != d.end()) p.groesse = als_zahl(*it).value_or(0);
    if (auto it = d.find("sha256"); it != d.end() && it->is_string()) p.sha256 = it->get<std::string>();
    // An absent list stays nullopt, while an empty array gives an empty vector, so the two remain
    // distinguishable.
    if (auto it = d.find("bloecke"); it != d.end() && it->is_array()) {
        std::vector<std::string> bloecke;
        for (const auto& b : *it)
            if (b.is_string()) bloecke.push_back(b.get<std::string>());
        p.bloecke = std::move(bloecke);
    }
    return p;
}

}  // namespace

// from_chars skips no blanks, hence the trimming, and it stops at the first foreign character,
// hence the check that it reached the end: " 1 .2" gives 1, "1x.2" gives nothing.
std::optional<double> hauptversion(std::string_view version) {
    std::string_view teil = version.substr(0, version.find('.'));
    while (!teil.empty() && (teil.front() == ' ' || teil.front() == '\t')) teil.remove_prefix(1);
    while (!teil.empty() && (teil.back() == ' ' || teil.back() == '\t')) teil.remove_suffix(1);
    if (teil.empty()) return std::nullopt;
    double wert = 0;
    auto [ende, fehler] = std::from_chars(teil.data(), teil.data() + teil.size(), wert);
    if (fehler != std::errc{} || ende != teil.data() + teil.size()) return std::nullopt;
    return wert;
}

std::expected<Manifest, std::string> lies_manifest(std::string_view json_text) {
    json j;
    try {
        j = json::parse(json_text);
    } catch (const json::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    Manifest m;
    // JSON that is not an object leaves the format empty and is refused by the format check below.
    if (j.is_object()) {
        if (auto it = j.find("format"); it != j.end() && it->is_string()) m.format = it->get<std::string>();
        if (auto it = j.find("formatVersion"); it != j.end() && !it->is_null())
            m.formatVersion = it->is_string() ? it->get<std::string>() : it->dump();
        if (auto it = j.find("blockGroesse"); it != j.end()) m.blockGroesse = als_zahl(*it);
        if (auto it = j.find("dateien"); it != j.end() && it->is_array())
            for (const auto& d : *it)
                if (d.is_object()) m.dateien.push_back(lies_pruefung(d));
    }
    if (m.format != FORMAT_KENNUNG) return std::unexpected(std::string(TEXT_KEINE_ROVENA_DATEI));
    if (m.formatVersion) {
        const auto major = hauptversion(*m.formatVersion);
        // "0.9" has major part 0 and passes, "1.0" is refused. A version without a readable major
        // part passes too.
        if (major && *major > 0) return std::unexpected(text_formatversion(*m.formatVersion));
    }
    return m;
}

}  // namespace rvformat
