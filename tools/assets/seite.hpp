#pragma once
// Turning page/ into the final index.html: the core's file order, the core inlined at the
// marker line, and the inline scripts whose hashes the content security policy must allow.
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace assets_packen {

// The marker line in index.html that the core's <script> element replaces.
inline constexpr std::string_view KERN_MARKE = "<!-- KERN -->";

// File names of reihenfolge.txt, in order: one per line, '#' starts a comment, blank lines
// are skipped. A name must be a plain file name of page/kern/ and appear only once.
std::expected<std::vector<std::string>, std::string> lies_reihenfolge(std::string_view text);

// One inline <script> element with the given files concatenated in the given order
// (each ends with a newline). Fails when a file would end the element early.
std::expected<std::string, std::string> kern_skript(
    const std::vector<std::pair<std::string, std::string>>& dateien);

// index.html with its marker line replaced by the element. Exactly one marker line.
std::expected<std::string, std::string> setze_kern_ein(std::string_view html,
                                                        std::string_view skript_element);

// The text of every inline script element (no src attribute) in document order,
// exactly as the browser hashes it. Comments and style elements are skipped.
std::expected<std::vector<std::string>, std::string> inline_skripte(std::string_view html);

}  // namespace assets_packen
