#pragma once
// Header fields every answer of the host carries, whoever made it (the reading endpoint, the
// page, an error or a refusal): each sender adds those an answer does not name itself.
#include <utility>

namespace http {

inline constexpr std::pair<const char*, const char*> PFLICHTFELDER[] = {
    // A body is what its Content-Type says, never a script or a page guessed from its bytes.
    {"X-Content-Type-Options", "nosniff"},
};

}  // namespace http
