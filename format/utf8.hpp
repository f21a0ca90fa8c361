#pragma once
// Bytes from outside (entry names, paths, URLs) become text: every byte sequence that is not
// valid UTF-8 is replaced by U+FFFD, one replacement per maximal invalid subpart, the way
// browsers decode, so host and page see the same names.
#include <string>
#include <string_view>

namespace rvformat {

std::string als_text(std::string_view bytes);

bool ist_utf8(std::string_view bytes);

}  // namespace rvformat
