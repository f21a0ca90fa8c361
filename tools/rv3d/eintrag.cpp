/*
 * Collects a folder's regular files as container entries and checks text for valid UTF-8. sammle
 * walks the tree, names the files by their path relative to the folder, takes size and time, and
 * sorts the list. gueltigeFolge decodes one sequence for both istUtf8, which stops at the first
 * bad byte, and zeigbar, which escapes it and goes on. File contents are not read here, so crc and
 * digests are left for a later step.
 */
#include "eintrag.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <system_error>

namespace rv3d {

namespace {

// Length of the valid UTF-8 sequence at position i, or 0 when the bytes there are none.
std::size_t gueltigeFolge(std::string_view t, std::size_t i) {
    auto c = static_cast<unsigned char>(t[i]);
    std::size_t folge = 0;
    std::uint32_t cp = c;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) { folge = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { folge = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { folge = 3; cp = c & 0x07; }
    else return 0;
    // i + folge is the index of the last byte, so a sequence cut off by the end of the text is
    // rejected before anything past it is read.
    if (i + folge >= t.size()) return 0;
    // Each continuation byte adds six bits: C3 BC starts with cp = 3 and ends at 3 * 64 + 0x3C =
    // 0xFC.
    for (std::size_t k = 1; k <= folge; ++k) {
        auto f = static_cast<unsigned char>(t[i + k]);
        if ((f & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (f & 0x3F);
    }
    // overlong forms, surrogates and values beyond Unicode
    if ((folge == 1 && cp < 0x80) || (folge == 2 && cp < 0x800) || (folge == 3 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return folge + 1;
}

}  // namespace

bool istUtf8(std::string_view t) {
    for (std::size_t i = 0, n = 0; i < t.size(); i += n)
        if ((n = gueltigeFolge(t, i)) == 0) return false;
    return true;
}

std::string zeigbar(std::string_view t) {
    std::string s;
    for (std::size_t i = 0; i < t.size();) {
        std::size_t n = gueltigeFolge(t, i);
        if (n == 0) {
            char puffer[8];
            std::snprintf(puffer, sizeof puffer, "\\x%02X", static_cast<unsigned char>(t[i]));
            s += puffer;
            // Skipping a single byte lets a valid character right after a stray byte still appear
            // as itself.
            n = 1;
        } else {
            s.append(t.substr(i, n));
        }
        i += n;
    }
    return s;
}

std::expected<std::vector<Eintrag>, std::string> sammle(const std::filesystem::path& ordner,
                                                       std::vector<std::string>& hinweise) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(ordner, ec))
        return std::unexpected("Kein Ordner: " + ordner.string());
    std::vector<Eintrag> liste;
    fs::recursive_directory_iterator it(ordner, ec);
    if (ec) return std::unexpected("Ordner nicht lesbar: " + ordner.string() + ": " + ec.message());
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) return std::unexpected("Ordner nicht lesbar: " + ordner.string() + ": " + ec.message());
        // Folders get no entry of their own, though the iterator still descends into them.
        if (!it->is_regular_file(ec)) continue;
        std::string name = it->path().lexically_relative(ordner).generic_string();
        // The name is relative to the folder, so "sub/manifest.json" is packed like other files.
        if (name == "manifest.json") {
            hinweise.push_back("manifest.json im Ordner wird durch ein neu berechnetes ersetzt");
            continue;
        }
        if (!istUtf8(name)) return std::unexpected("Dateiname ist kein gültiges UTF-8: " + zeigbar(name));
        // ZIP stores the length of a name in 16 bits.
        if (name.size() > 65535) return std::unexpected("Dateiname zu lang: " + name);
        Eintrag e;
        e.name = name;
        e.pfad = it->path();
        e.groesse = it->file_size(ec);
        if (ec) return std::unexpected("Datei nicht lesbar: " + name + ": " + ec.message());
        auto zeit = it->last_write_time(ec);
        // An unreadable time is no failure; mzeit then stays 0.
        if (!ec)
            e.mzeit = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::file_clock::to_sys(zeit).time_since_epoch())
                          .count();
        liste.push_back(std::move(e));
    }
    // Directory iteration has no specified order; sorting makes the result repeatable.
    std::sort(liste.begin(), liste.end(), [](const Eintrag& a, const Eintrag& b) { return a.name < b.name; });
    return liste;
}

}  // namespace rv3d
