#pragma once
// The endpoint's addresses: which part of the path counts, entry names, content types.
#include <string>
#include <string_view>

namespace lesedienst {

// The path without query (and fragment): "/index?x=1" → "/index".
std::string_view nur_pfad(std::string_view pfad);

// An entry name from the address: %XX sequences decoded (a "+" stays a plus sign, a broken
// sequence stays as it is), then bytes that are not UTF-8 replaced by U+FFFD. The name is only
// ever looked up in the entry table.
std::string entschluessle_name(std::string_view kodiert);

// Content type by the text after the last "." of the name, ASCII letters compared lower-case.
std::string_view inhaltstyp(std::string_view name);

}  // namespace lesedienst
