#pragma once
// One HTTP answer: status, header fields and body.
#include <string>

#include "http/kopfzeilen.hpp"

namespace http {

struct Antwort {
    int status = 200;
    Kopfzeilen kopfzeilen;
    std::string koerper;
};

}  // namespace http
