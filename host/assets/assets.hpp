#pragma once
// Finding, decoding and typing the embedded page assets.
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "assets/tabelle.hpp"

namespace assets {

// The asset with exactly this path, or nullptr.
const Asset* finde(std::string_view pfad);

// The decoded content. Fails only when the embedded bytes are damaged.
std::expected<std::string, std::string> entpacke(const Asset& asset);

// The decoded content, one copy for everyone who reads it at the same time: decoded when
// nobody holds it, freed when the last reader lets go. Many readers of the page at once cost
// one copy of each file, not one each.
std::expected<std::shared_ptr<const std::string>, std::string> geteilt(const Asset& asset);

// Content-Type by the path's ending. Scripts are always JavaScript: module scripts and
// workers are refused by browsers when served as anything else.
std::string_view inhaltstyp(std::string_view pfad);

}  // namespace assets
