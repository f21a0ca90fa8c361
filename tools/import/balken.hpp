// A progress bar on the terminal (standard error), redrawn at most ten times a second; on
// anything that is not a terminal it stays silent, and the stage lines tell the progress.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace rvimport {

class Balken {
public:
    Balken(std::string titel, double gesamt);
    ~Balken();
    void setze(double erreicht);
    void ende();

private:
    void zeichne();
    std::string titel_;
    double gesamt_;
    double erreicht_ = 0;
    bool aktiv_;
    bool gezeichnet_ = false;
    std::chrono::steady_clock::time_point zuletzt_{};
};

}  // namespace rvimport
