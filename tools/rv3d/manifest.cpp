/*
 * Builds the text of manifest.json by appending strings. manifestText writes the header keys and
 * then one object per file, with jsonText quoting the strings and istJsonZahl deciding whether a
 * version may stand unquoted. Input should already be valid UTF-8, because jsonText copies bytes
 * from 0x20 up unchanged, apart from quote and backslash.
 */
#include "manifest.hpp"

#include <cstdio>

namespace rv3d {

bool istJsonZahl(std::string_view t) {
    std::size_t i = 0;
    // Moves i past a run of digits and returns their number, so 0 means that a required digit is
    // missing.
    auto ziffern = [&] {
        std::size_t anfang = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        return i - anfang;
    };
    if (i < t.size() && t[i] == '-') ++i;
    // A leading zero must stand alone: for "01" the scan stops at i = 1 and the final length check
    // fails.
    if (i < t.size() && t[i] == '0') ++i;
    else if (ziffern() == 0) return false;
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (ziffern() == 0) return false;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (ziffern() == 0) return false;
    }
    return i == t.size();
}

std::string jsonText(std::string_view text) {
    std::string s = "\"";
    // Unsigned, because bytes of UTF-8 letters could otherwise be negative and match c < 0x20.
    for (unsigned char c : text) {
        switch (c) {
            case '"': s += "\\\""; break;
            case '\\': s += "\\\\"; break;
            case '\n': s += "\\n"; break;
            case '\t': s += "\\t"; break;
            case '\r': s += "\\r"; break;
            default:
                if (c < 0x20) {
                    char puffer[8];
                    std::snprintf(puffer, sizeof puffer, "\\u%04x", c);
                    s += puffer;
                } else {
                    s.push_back(static_cast<char>(c));
                }
        }
    }
    return s + "\"";
}

std::string manifestText(const ManifestKopf& kopf, const std::vector<ManifestDatei>& dateien) {
    std::string s = "{\n  \"format\": " + jsonText(kopf.format) + ",\n";
    if (kopf.formatVersion) {
        const std::string& v = *kopf.formatVersion;
        // A version such as "1.0.2" would make the JSON invalid if left bare, so it is quoted even
        // when a number was asked for.
        s += "  \"formatVersion\": " + (kopf.formatVersionZahl && istJsonZahl(v) ? v : jsonText(v)) + ",\n";
    }
    s += "  \"blockGroesse\": " + std::to_string(kopf.blockGroesse) + ",\n";
    s += "  \"dateien\": [";
    for (std::size_t i = 0; i < dateien.size(); ++i) {
        const ManifestDatei& d = dateien[i];
        s += i == 0 ? "\n" : ",\n";
        s += "    {\"pfad\": " + jsonText(d.pfad) + ", \"groesse\": " + std::to_string(d.groesse);
        if (!d.bloecke) {
            s += ", \"sha256\": " + jsonText(d.digests.empty() ? "" : d.digests.front()) + "}";
            continue;
        }
        s += ", \"bloecke\": [";
        for (std::size_t b = 0; b < d.digests.size(); ++b) {
            s += b == 0 ? "\n      " : ",\n      ";
            s += jsonText(d.digests[b]);
        }
        s += "\n    ]}";
    }
    s += dateien.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return s;
}

}  // namespace rv3d
