#pragma once
// One HTTP answer: status, header fields and body. The body is either held whole (`koerper`)
// or streamed from its source (`strom`), never both.
#include <optional>
#include <string>

#include "http/koerperstrom.hpp"
#include "http/kopfzeilen.hpp"

namespace http {

struct Antwort {
    int status = 200;
    Kopfzeilen kopfzeilen;
    std::string koerper;
    std::optional<Koerperstrom> strom;
    // Not even the error answer could be built for want of memory: the status alone came
    // back, and a sender with an answer prepared for this case sends that one instead.
    bool kein_speicher = false;
};

}  // namespace http
