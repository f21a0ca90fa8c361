#pragma once
// Writes small ZIP containers for tests, byte by byte, with knobs for the faults a reader must
// catch. Large entries are holes: on disk the file stays sparse, in memory they are zeros.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testcontainer {

struct Eintrag {
    std::string name;
    std::string daten;           // the entry's first bytes
    std::uint64_t loch = 0;      // that many zero bytes after `daten`, written as a hole
    std::string schluss;         // bytes after the hole (lets a test check the far end)
    std::uint16_t methode = 0;
    bool kopf_kaputt = false;    // local header signature broken
    std::uint16_t lokal_extra = 0;  // extra bytes in the local header only
    bool zip64_extra = false;    // sizes and header offset in a ZIP64 extra field even when small
    std::string zentral_extra;   // raw extra field bytes for the central header (replaces the computed one)
    std::optional<std::uint64_t> kopf_offset;  // header offset written into the central directory
    std::optional<std::uint32_t> zentral_groesse32;  // both 32-bit size fields of the central header

    std::uint64_t groesse() const { return daten.size() + loch + schluss.size(); }
};

struct Container {
    std::vector<Eintrag> eintraege;
    std::string vorspann;        // bytes before the first local header
    std::string kommentar;
    std::string anhang;          // bytes after the end record
    bool zip64 = false;          // ZIP64 end record and locator; 0xFFFF/0xFFFFFFFF in the end record
    std::optional<std::uint64_t> zip64_ortung_ziel;  // where the locator points
    std::optional<std::uint64_t> anzahl;              // entry count in the end record(s)
    std::optional<std::uint64_t> verzeichnis_groesse; // directory size in the end record(s)
    std::optional<std::uint64_t> verzeichnis_offset;  // directory offset in the end record(s)
    bool verzeichnis_kaputt = false;  // first central header's signature broken
};

struct Stueck {
    std::uint64_t offset;
    std::string bytes;
};

struct Bild {
    std::vector<Stueck> stuecke;  // everything not covered is zero
    std::uint64_t groesse = 0;
    std::vector<std::uint64_t> datenbeginn;  // per entry, in order
};

Bild baue(const Container& c);

// The whole file as bytes (for small containers).
std::string als_bytes(const Bild& bild);

// Writes the file with holes where nothing was written; returns the path.
std::string schreibe(const Bild& bild, const std::string& pfad);

// Writes bytes into the file at `offset` and sets its modification time back, so that a
// project opened from it does not take the file for rewritten. For tests that mend a file.
void flicke(const std::string& pfad, std::uint64_t offset, std::string_view bytes);

// A fresh empty folder below the temp dir, removed with everything in it at the end of scope.
class Tempordner {
public:
    Tempordner();
    ~Tempordner();
    Tempordner(const Tempordner&) = delete;
    Tempordner& operator=(const Tempordner&) = delete;
    std::string pfad(const std::string& name) const { return ordner_ + "/" + name; }

private:
    std::string ordner_;
};

}  // namespace testcontainer
