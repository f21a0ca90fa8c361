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

// Reads the local header at `kopf` and returns where the entry's data begins, checking that
// `eintrag_groesse` bytes from there still lie within a container of `container_groesse`.
std::expected<std::uint64_t, std::string> datenbeginn(const Leser& lies, std::string_view name, std::uint64_t kopf,
                                                      std::uint64_t eintrag_groesse, std::uint64_t container_groesse);

}  // namespace rvformat
