#pragma once
// Indexing a project container: end record, ZIP64 records, central directory and, where the
// bytes are cheap to reach, the local headers. The bytes come from a reader callback, so the
// same steps serve a local file, a remote file and a buffer in memory.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rvformat {

// Fills `ziel` with the container's bytes from `offset` on, all of them, or returns the
// reader's own error text (handed on unchanged). Must cope with any offset, also past the end.
using Leser = std::function<std::expected<void, std::string>(std::uint64_t offset, std::span<std::byte> ziel)>;

// One small piece of many read at once: `ziel` is filled from `offset` on, or `fehler` holds
// the reader's text.
struct Lesung {
    std::uint64_t offset = 0;
    std::span<std::byte> ziel;
    std::optional<std::string> fehler;
};

// Reads all the pieces it is given, in whatever order suits the source; a failure of one
// piece lands in that piece and does not stop the others.
using Sammelleser = std::function<void(std::span<Lesung> lesungen)>;

// The pieces one after another through an ordinary reader.
Sammelleser einzeln(Leser lies);

struct Verzeichniseintrag {
    std::string name;                     // UTF-8, invalid sequences replaced
    std::uint64_t kopf = 0;               // position of the local file header
    std::uint64_t groesse = 0;            // uncompressed size, after the ZIP64 extra field
    std::optional<std::uint64_t> offset;  // data offset, when the local headers were read
};

struct Verzeichnis {
    std::vector<Verzeichniseintrag> eintraege;  // directory order; a repeated name appears twice
    bool zip64 = false;
};

// Indexes a container of `groesse` bytes. With `lokale_koepfe_lesen` every entry's local
// header is read right away (30 bytes each) and its data offset filled in; without it the
// offsets stay unknown (for sources where each read is a network round trip).
// Each entry's compression method is checked before its local header is read.
std::expected<Verzeichnis, std::string> lies_verzeichnis(const Leser& lies, std::uint64_t groesse,
                                                         bool lokale_koepfe_lesen);

// The same with the local headers read through `koepfe`, many at a time. The refusal is the
// one a walk entry by entry would meet first: an earlier entry's damaged header comes before
// a later entry's compression or a broken directory after it.
std::expected<Verzeichnis, std::string> lies_verzeichnis(const Leser& lies, std::uint64_t groesse,
                                                         const Sammelleser& koepfe);

// Reads the local header at `kopf` and returns where the entry's data begins, checking that
// `eintrag_groesse` bytes from there still lie within a container of `container_groesse`.
std::expected<std::uint64_t, std::string> datenbeginn(const Leser& lies, std::string_view name, std::uint64_t kopf,
                                                      std::uint64_t eintrag_groesse, std::uint64_t container_groesse);

// The same from the 30 bytes of the local header, already read.
std::expected<std::uint64_t, std::string> datenbeginn_aus(std::span<const std::byte> lokalkopf, std::string_view name,
                                                          std::uint64_t kopf, std::uint64_t eintrag_groesse,
                                                          std::uint64_t container_groesse);

}  // namespace rvformat
