#pragma once
// Ctrl+C and SIGTERM for a program that serves until it is told to stop. They are blocked when
// this is made, before any thread starts, so that every thread inherits the mask and only
// `warte` takes them.
#include <csignal>

namespace dienst {

class Endsignale {
public:
    Endsignale();
    // Returns once one of them has come.
    void warte() const;

private:
    sigset_t signale_;
};

}  // namespace dienst
