#pragma once
// Finding, decoding and typing the embedded page assets.
#include <expected>
#include <string>
#include <string_view>

#include "assets/tabelle.hpp"

namespace assets {

// The asset with exactly this path, or nullptr.
const Asset* finde(std::string_view pfad);

// The decoded content. Fails only when the embedded bytes are damaged.
std::expected<std::string, std::string> entpacke(const Asset& asset);

// Content-Type by the path's ending. Scripts are always JavaScript: module scripts and
// workers are refused by browsers when served as anything else.
std::string_view inhaltstyp(std::string_view pfad);

}  // namespace assets
