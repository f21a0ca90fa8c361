#pragma once
// The indexed project: where its bytes come from and the table of its entries.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace lesedienst {

// An open, read-only handle of a local file, closed when the last project or reader that
// holds it lets go. Reads go through positioned reads only, so any number of threads use one
// handle at the same time without a lock.
class Dateihandle {
public:
    // Takes over the descriptor and notes the file's size and modification time as they are now.
    explicit Dateihandle(int fd);
    ~Dateihandle();
    Dateihandle(const Dateihandle&) = delete;
    Dateihandle& operator=(const Dateihandle&) = delete;
    int fd() const { return fd_; }

    // Nothing while the file is as it was when the handle was made, else why its bytes must not
    // be served: another project copied over the open one keeps its inode, and neither its
    // bytes under the old entry table nor the torn mix while it is written are this project.
    // A file that became shorter is cut off, any other change a rewrite. The change time is
    // left out, as renaming or moving the unchanged file sets it too.
    std::optional<std::string_view> veraenderung() const;

private:
    struct Stand {
        std::int64_t groesse = -1, sekunden = 0, nanosekunden = 0;
        bool operator==(const Stand&) const = default;
    };
    static Stand stand_von(int fd);
    int fd_;
    Stand stand_;
};

struct Datei {
    std::shared_ptr<const Dateihandle> handle;
};

// The HTTP client of one portal project (portal.hpp), shared by all its reads.
class Portalclient;

struct Portal {
    std::string adresse;  // normal form; its query may hold an access token: never shown
    std::shared_ptr<Portalclient> client;
};

// Where a container's bytes come from.
using Datenquelle = std::variant<Datei, Portal>;

inline constexpr std::uint64_t OFFSET_UNBEKANNT = UINT64_MAX;

struct Eintrag {
    Eintrag(std::uint64_t kopf_, std::uint64_t groesse_, std::uint64_t offset_ = OFFSET_UNBEKANNT)
        : offset(offset_), kopf(kopf_), groesse(groesse_) {}

    // Data offset; OFFSET_UNBEKANNT until computed from the local header, then fixed. Set at
    // most once, by compare-exchange, so readers of a shared project need no lock.
    mutable std::atomic<std::uint64_t> offset;
    std::uint64_t kopf;     // position of the local file header
    std::uint64_t groesse;  // uncompressed size

    std::optional<std::uint64_t> bekannter_offset() const {
        const std::uint64_t o = offset.load(std::memory_order_acquire);
        if (o == OFFSET_UNBEKANNT) return std::nullopt;
        return o;
    }
};

// Entry name (UTF-8) → entry; names are unique, a later directory header replaces an earlier one.
using Eintraege = std::unordered_map<std::string, Eintrag>;

// The entries in the byte-wise order of their names, as the index lists them: sorted once, at
// the first index answer, and shared by every answer after it, so that no answer needs a
// sorted copy of its own.
class Namensfolge {
public:
    using Folge = std::vector<const Eintraege::value_type*>;
    // Sorts on the first call; a call that runs out of memory leaves it unsorted for the next.
    const Folge& von(const Eintraege& eintraege) const;

private:
    // A lock and a flag rather than std::call_once: a call_once whose function throws can leave
    // later callers waiting for good with this library.
    mutable std::mutex sperre_;
    mutable bool sortiert_ = false;
    mutable Folge folge_;
};

struct Projekt {
    std::string name;         // display name
    Datenquelle quelle;
    std::uint64_t groesse = 0;  // size of the whole container
    Eintraege eintraege;
    bool zip64 = false;
    // Of `eintraege`, whose nodes stay where they are while the project lives.
    std::shared_ptr<const Namensfolge> namensfolge = std::make_shared<const Namensfolge>();
};

}  // namespace lesedienst
