#pragma once
// Header fields of a request or an answer. The container compares names without regard to
// ASCII case, so a lookup of "Range" finds "range" and "RANGE" alike; fields of one name keep
// the order in which they were added.
#include <map>
#include <string>
#include <string_view>

namespace http {

struct OhneGrossKlein {
    using is_transparent = void;  // lookups by string_view without building a string
    bool operator()(std::string_view a, std::string_view b) const;
};

using Kopfzeilen = std::multimap<std::string, std::string, OhneGrossKlein>;

// The value of the first field of this name, or nullptr.
const std::string* kopfwert(const Kopfzeilen& kopfzeilen, std::string_view name);

}  // namespace http
