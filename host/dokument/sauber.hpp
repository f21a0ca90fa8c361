#pragma once
// A proposed file name made safe to use as the name of a file in a folder.
#include <string>
#include <string_view>

namespace dokument {

// Characters that are not allowed in file names on some system (\ / : * ? " < > |) and every
// control character become "_"; then white space and, after it, dots are removed at both ends.
// A name with nothing left becomes "Bericht.pdf". No extension is added otherwise.
std::string sauber(std::string_view name);

}  // namespace dokument
