#pragma once
// The generated C++ of the asset table: each asset's Brotli bytes as an array, the table
// sorted by path, and the inline-script hashes for the content security policy.
#include <cstddef>
#include <string>
#include <vector>

namespace assets_packen {

struct Gepackt {
    std::string pfad;     // absolute path the page asks for, e.g. "/pdfjs/pdf.min.js"
    std::string brotli;   // the compressed bytes
    std::size_t groesse;  // size after decoding
};

// Source text defining the symbols declared in host/assets/tabelle.hpp.
std::string tabelle_quelltext(std::vector<Gepackt> assets, const std::vector<std::string>& hashes);

}  // namespace assets_packen
