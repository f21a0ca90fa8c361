#pragma once
// The embedded page assets as the build made them (tools/assets writes the definitions).
#include <cstddef>
#include <span>
#include <string_view>

namespace assets {

struct Asset {
    std::string_view pfad;                 // absolute, e.g. "/index.html"
    std::span<const unsigned char> brotli; // the content, Brotli-compressed
    std::size_t groesse;                   // size of the decoded content
};

// Every asset, sorted by path.
std::span<const Asset> tabelle();

// SHA-256 (base64) of every inline script of /index.html, in document order.
std::span<const std::string_view> skript_hashes();

}  // namespace assets
