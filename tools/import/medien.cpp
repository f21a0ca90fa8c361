/*
 * Walks the media folders once and builds an index from lower-cased file names to paths, which the
 * lookups then query. Index and lookups must fold names with the same klein, or names would no
 * longer meet; a lookup also cuts the name down to its last part first. The paths are sorted
 * before they are indexed, which makes the choice among files of the same name repeatable.
 */
#include "medien.hpp"

#include <algorithm>
#include <system_error>

namespace rvimport {

std::string klein(std::string_view t) {
    std::string s;
    s.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        // Ä Ö Ü (C3 84, C3 96, C3 9C) → ä ö ü (C3 A4, C3 B6, C3 BC)
        if (c == 0xC3 && i + 1 < t.size()) {
            unsigned char d = static_cast<unsigned char>(t[i + 1]);
            // The small letter lies 0x20 above its capital in the second byte. Both bytes are
            // consumed together, so other C3 pairs pass through unchanged.
            if (d == 0x84 || d == 0x96 || d == 0x9C) d += 0x20;
            s.push_back(static_cast<char>(c));
            s.push_back(static_cast<char>(d));
            ++i;
            continue;
        }
        s.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : static_cast<char>(c));
    }
    return s;
}

std::string_view letzterTeil(std::string_view name) {
    std::size_t p = name.find_last_of("/\\");
    return p == std::string_view::npos ? name : name.substr(p + 1);
}

std::expected<Medienverzeichnis, std::string> Medienverzeichnis::lies(const std::vector<std::filesystem::path>& ordner,
                                                                     const std::filesystem::path& ohne) {
    namespace fs = std::filesystem;
    Medienverzeichnis m;
    std::vector<fs::path> dateien;
    for (const fs::path& o : ordner) {
        std::error_code ec;
        if (!fs::is_directory(o, ec)) return std::unexpected("Medienordner nicht gefunden: " + o.string());
        fs::recursive_directory_iterator it(o, fs::directory_options::skip_permission_denied, ec);
        if (ec) return std::unexpected("Medienordner nicht lesbar: " + o.string() + ": " + ec.message());
        for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) return std::unexpected("Medienordner nicht lesbar: " + o.string() + ": " + ec.message());
            if (!it->is_regular_file(ec)) continue;
            std::string name = it->path().filename().string();
            // the target and the temporary files of a run beside it
            if (!ohne.empty() && (it->path() == ohne || name.starts_with("." + ohne.filename().string()))) continue;
            dateien.push_back(it->path());
        }
    }
    std::sort(dateien.begin(), dateien.end());
    // Overlapping folders can deliver the same path twice; without this step wieOft would count
    // one file as two. It relies on the sort, because unique removes only neighbours.
    dateien.erase(std::unique(dateien.begin(), dateien.end()), dateien.end());
    for (const fs::path& p : dateien) {
        std::string schluessel = klein(p.filename().string());
        m.nachName_[schluessel].push_back(p);
        if (schluessel.ends_with(".pdf")) m.pdfs_.push_back(p);
    }
    return m;
}

std::optional<std::filesystem::path> Medienverzeichnis::finde(std::string_view name) const {
    std::string_view teil = letzterTeil(name);
    // A name ending in a separator, such as "film/", has an empty last part and finds nothing.
    if (teil.empty()) return std::nullopt;
    auto it = nachName_.find(klein(teil));
    if (it == nachName_.end()) return std::nullopt;
    // A key comes into being only together with its first path, so the list is never empty here.
    return it->second.front();
}

std::size_t Medienverzeichnis::wieOft(std::string_view name) const {
    auto it = nachName_.find(klein(letzterTeil(name)));
    return it == nachName_.end() ? 0 : it->second.size();
}

}  // namespace rvimport
