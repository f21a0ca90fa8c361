/*
 * Computes the CRC-32 and SHA-256 digests of an entry and supplies the reading loop that the
 * writer uses too. durchlaufe brings files, texts and zeros into one form, pieces in the caller's
 * buffer handed to a callback; rechne feeds them to a Rechner, and Blocksummen cuts them into
 * blocks independently of the piece size. Holes without a suffix skip this and are calculated from
 * a single block. The buffer must not be empty, and its content is lost.
 */
#include "summen.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace rv3d {

Blocksummen::Blocksummen(std::uint64_t blockGroesse) : blockGroesse_(blockGroesse), zustand_(EVP_MD_CTX_new()) {
    neu();
}

Blocksummen::~Blocksummen() { EVP_MD_CTX_free(zustand_); }

// The digest context changes owner. Without the null in the source, both destructors would free
// it; freeing null does nothing.
Blocksummen::Blocksummen(Blocksummen&& o) noexcept
    : blockGroesse_(o.blockGroesse_), imBlock_(o.imBlock_), zustand_(o.zustand_), fertige_(std::move(o.fertige_)) {
    o.zustand_ = nullptr;
}

// Allocation failures of libcrypto leave no way to go on: like std::bad_alloc, they end the run.
void Blocksummen::neu() {
    if (!zustand_ || EVP_DigestInit_ex(zustand_, EVP_sha256(), nullptr) != 1) std::abort();
}

// Finishes the current digest and starts the next at once, since a finished context takes no more
// data until it is initialised again.
void Blocksummen::schliesse() {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_DigestFinal_ex(zustand_, d, &n) != 1) std::abort();
    fertige_.push_back(hex(std::span(d, n)));
    neu();
    imBlock_ = 0;
}

// With blocks of 8 bytes, two pieces of 5 give 5, then 3 that close the block, then 2 that begin
// the next. A block is closed as soon as it is full.
void Blocksummen::dazu(std::span<const unsigned char> daten) {
    while (!daten.empty()) {
        std::uint64_t platz = blockGroesse_ - imBlock_;
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(platz, daten.size()));
        EVP_DigestUpdate(zustand_, daten.data(), n);
        imBlock_ += n;
        daten = daten.subspan(n);
        if (imBlock_ == blockGroesse_) schliesse();
    }
}

std::vector<std::string> Blocksummen::fertig() {
    // Closes a partial last block. Data ending on a block boundary gets no extra digest, while
    // empty data still gets one, the digest of nothing.
    if (imBlock_ > 0 || fertige_.empty()) schliesse();
    // The list is moved out, so this is the last call on the object.
    return std::move(fertige_);
}

std::string hex(std::span<const unsigned char> bytes) {
    static constexpr char Z[] = "0123456789abcdef";
    std::string s;
    s.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        s.push_back(Z[b >> 4]);
        s.push_back(Z[b & 15]);
    }
    return s;
}

namespace {

std::string fehlertext() { return std::strerror(errno); }

std::expected<void, std::string> dateiDurchlaufen(const Eintrag& e, std::span<unsigned char> puffer,
                                                  void* ziel, Empfaenger empfang, const Fortschritt* melde) {
    int fd = ::open(e.pfad.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected("Datei nicht lesbar: " + e.name + ": " + fehlertext());
    std::uint64_t gelesen = 0;
    std::expected<void, std::string> ergebnis;
    for (;;) {
        ssize_t n = ::read(fd, puffer.data(), puffer.size());
        // A signal interrupted the read before any data came; this is no error.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ergebnis = std::unexpected("Datei nicht lesbar: " + e.name + ": " + fehlertext());
            break;
        }
        if (n == 0) break;
        gelesen += static_cast<std::uint64_t>(n);
        // The file has grown. Stopping here keeps the surplus from the receiver and ends the loop
        // even if the file goes on growing; the comparison after closing reports it, as it does
        // for a file that became shorter.
        if (gelesen > e.groesse) break;
        ergebnis = empfang(ziel, puffer.first(static_cast<std::size_t>(n)));
        if (!ergebnis) break;
        // Reported only after the receiver has accepted the piece. Both a null pointer and an
        // empty function mean that nobody listens.
        if (melde && *melde) (*melde)(static_cast<std::uint64_t>(n));
    }
    ::close(fd);
    if (ergebnis && gelesen != e.groesse)
        return std::unexpected("Datei hat sich beim Packen verändert: " + e.name);
    return ergebnis;
}

}  // namespace

std::expected<void, std::string> durchlaufe(const Eintrag& e, std::span<unsigned char> puffer,
                                            void* ziel, Empfaenger empfang, const Fortschritt* gelesen) {
    switch (e.herkunft) {
        case Herkunft::Datei:
            return dateiDurchlaufen(e, puffer, ziel, empfang, gelesen);
        case Herkunft::Speicher: {
            auto daten = std::span(reinterpret_cast<const unsigned char*>(e.inhalt.data()), e.inhalt.size());
            // Copied into the buffer because receivers get writable bytes and the writer flips
            // some in place; the entry's text stays intact.
            while (!daten.empty()) {
                std::size_t n = std::min(daten.size(), puffer.size());
                std::memcpy(puffer.data(), daten.data(), n);
                if (auto r = empfang(ziel, puffer.first(n)); !r) return r;
                daten = daten.subspan(n);
            }
            return {};
        }
        case Herkunft::Nullen: {
            // Zeroed once for all pieces, so this relies on a receiver that leaves the bytes
            // unchanged, as rechne does.
            std::memset(puffer.data(), 0, puffer.size());
            for (std::uint64_t rest = e.groesse; rest > 0;) {
                std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(rest, puffer.size()));
                if (auto r = empfang(ziel, puffer.first(n)); !r) return r;
                rest -= n;
            }
            return {};
        }
    }
    return {};
}

namespace {

struct Rechner {
    Blocksummen summen;
    uLong crc = crc32(0L, Z_NULL, 0);
};

std::expected<void, std::string> rechne(void* ziel, std::span<unsigned char> daten) {
    auto* r = static_cast<Rechner*>(ziel);
    r->summen.dazu(daten);
    r->crc = crc32_z(r->crc, daten.data(), daten.size());
    return {};
}

// A hole of zeros: every whole block has the same digest, so one block is hashed once.
void nullSummen(Eintrag& e, std::uint64_t blockGroesse, std::span<unsigned char> puffer) {
    std::memset(puffer.data(), 0, puffer.size());
    auto nullenHash = [&](std::uint64_t laenge, uLong& crc) {
        // The block size equals the length, so everything falls into one digest. For length 0 it
        // is 1, and `fertig` then returns the digest of empty data.
        Blocksummen b(laenge == 0 ? 1 : laenge);
        crc = crc32(0L, Z_NULL, 0);
        for (std::uint64_t rest = laenge; rest > 0;) {
            std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(rest, puffer.size()));
            b.dazu(puffer.first(n));
            crc = crc32_z(crc, puffer.data(), n);
            rest -= n;
        }
        return b.fertig().front();
    };
    // A hole of 20 MiB in blocks of 8 MiB has 2 whole blocks and a rest of 4 MiB: the same digest
    // twice, then a third.
    std::uint64_t ganze = e.groesse / blockGroesse;
    std::uint64_t rest = e.groesse % blockGroesse;
    uLong blockCrc = 0, restCrc = 0;
    std::string voll = ganze > 0 ? nullenHash(blockGroesse, blockCrc) : std::string();
    uLong crc = crc32(0L, Z_NULL, 0);
    // Prepares the CRC combination for one block length, so that each round of the loop below is
    // cheap. A hole of 5 GiB in blocks of 8 MiB takes 640 such rounds instead of a pass over all
    // its zeros.
    uLong op = crc32_combine_gen64(static_cast<z_off64_t>(blockGroesse));
    e.digests.assign(ganze, voll);
    for (std::uint64_t i = 0; i < ganze; ++i) crc = crc32_combine_op(crc, blockCrc, op);
    // An empty hole comes through here too and gets one digest, matching what Blocksummen gives
    // for an empty file.
    if (rest > 0 || ganze == 0) {
        e.digests.push_back(nullenHash(rest, restCrc));
        crc = crc32_combine64(crc, restCrc, static_cast<z_off64_t>(rest));
    }
    e.crc = static_cast<std::uint32_t>(crc);
}

}  // namespace

std::expected<void, std::string> berechneSummen(Eintrag& e, std::uint64_t blockGroesse,
                                                std::span<unsigned char> puffer,
                                                std::string_view nachsatz, const Fortschritt* gelesen) {
    // With a suffix the last block no longer consists of zeros alone, so the general way is taken.
    if (e.herkunft == Herkunft::Nullen && nachsatz.empty()) {
        nullSummen(e, blockGroesse, puffer);
        return {};
    }
    Rechner r{Blocksummen(blockGroesse)};
    if (auto ok = durchlaufe(e, puffer, &r, rechne, gelesen); !ok) return ok;
    // Taken before the suffix is added: the CRC describes the entry itself, the digests the entry
    // with its suffix.
    e.crc = static_cast<std::uint32_t>(r.crc);
    r.summen.dazu(std::span(reinterpret_cast<const unsigned char*>(nachsatz.data()), nachsatz.size()));
    e.digests = r.summen.fertig();
    return {};
}

}  // namespace rv3d
