/*
 * Orders header names by their ASCII-lowered bytes, independent of the locale, and finds fields
 * through that order.
 */
#include "http/kopfzeilen.hpp"

#include <algorithm>

namespace http {
namespace {

unsigned char klein(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

}  // namespace

bool OhneGrossKlein::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return klein(static_cast<unsigned char>(x)) < klein(static_cast<unsigned char>(y));
    });
}

const std::string* kopfwert(const Kopfzeilen& kopfzeilen, std::string_view name) {
    const auto stelle = kopfzeilen.lower_bound(name);
    // lower_bound may stop at a later name: with only "Host" stored, a search for "Date" lands on
    // it, and this second comparison rejects it.
    if (stelle == kopfzeilen.end() || kopfzeilen.key_comp()(name, stelle->first)) return nullptr;
    return &stelle->second;
}

}  // namespace http
