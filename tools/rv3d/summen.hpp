// Digests and CRC-32 of an entry, computed while streaming it once through one buffer.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "eintrag.hpp"

struct evp_md_ctx_st;  // OpenSSL's EVP_MD_CTX

namespace rv3d {

// SHA-256 per block of `blockGroesse` bytes over a stream fed in pieces of any length.
// OpenSSL's libcrypto does the hashing: with the CPU's SHA instructions it is about four
// times as fast as a portable implementation, and the packer reads every byte once for it.
class Blocksummen {
public:
    explicit Blocksummen(std::uint64_t blockGroesse);
    ~Blocksummen();
    Blocksummen(Blocksummen&& o) noexcept;
    Blocksummen& operator=(Blocksummen&&) = delete;
    void dazu(std::span<const unsigned char> daten);
    // One digest per block; an empty stream has the one digest of nothing.
    std::vector<std::string> fertig();

private:
    void neu();
    void schliesse();
    std::uint64_t blockGroesse_;
    std::uint64_t imBlock_ = 0;
    ::evp_md_ctx_st* zustand_ = nullptr;
    std::vector<std::string> fertige_;
};

std::string hex(std::span<const unsigned char> bytes);

// Streams the entry's data from its source, piece by piece, through `puffer`; the receiver
// gets each piece inside that buffer and may change it there.
// `gelesen`, when given, hears of every piece read from a file (its length in bytes).
using Empfaenger = std::expected<void, std::string> (*)(void* ziel, std::span<unsigned char>);
using Fortschritt = std::function<void(std::uint64_t bytes)>;
std::expected<void, std::string> durchlaufe(const Eintrag& e, std::span<unsigned char> puffer,
                                            void* ziel, Empfaenger empfang,
                                            const Fortschritt* gelesen = nullptr);

// Fills e.crc (own bytes) and e.digests (own bytes followed by `nachsatz`, which is what
// readers see when a second copy with that suffix wins).
std::expected<void, std::string> berechneSummen(Eintrag& e, std::uint64_t blockGroesse,
                                                std::span<unsigned char> puffer,
                                                std::string_view nachsatz,
                                                const Fortschritt* gelesen = nullptr);

}  // namespace rv3d
