#pragma once
// Turning page/ into the final index.html: the bundled core inlined at the marker line, and
// the inline scripts whose hashes the content security policy must allow.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace assets_packen {

// The marker line in index.html that the core's <script> element replaces.
inline constexpr std::string_view KERN_MARKE = "<!-- KERN -->";

// One inline <script> element holding the bundled core (named `name` in messages), ending
// with a newline. Fails when the script would end the element early.
std::expected<std::string, std::string> kern_skript(std::string_view name, std::string_view inhalt);

// The placeholder index.html writes for the viewer's version ("0.18"), set by the build.
inline constexpr std::string_view VERSION_MARKE = "@VIEWER_VERSION@";

// index.html with every version placeholder replaced by the version.
std::string setze_version_ein(std::string_view html, std::string_view version);

// index.html with its marker line replaced by the element. Exactly one marker line.
std::expected<std::string, std::string> setze_kern_ein(std::string_view html,
                                                        std::string_view skript_element);

// A script element of index.html: its src attribute, or its text exactly as the browser
// hashes it. Comments and style elements are skipped.
struct Skript {
    std::optional<std::string> src;
    std::string inhalt;
};
std::expected<std::vector<Skript>, std::string> skripte(std::string_view html);

// The text of every inline script element (no src attribute) in document order.
std::expected<std::vector<std::string>, std::string> inline_skripte(std::string_view html);

// The feature modules: the file names of page/ that index.html loads with
// <script src="/NAME.js">, in its order. index.html is the one list of them.
std::expected<std::vector<std::string>, std::string> modul_skripte(std::string_view html);

}  // namespace assets_packen
