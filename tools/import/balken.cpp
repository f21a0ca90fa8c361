/*
 * Draws a bar on one terminal line by returning to the line's start with "\r" and overwriting it,
 * until ende() closes the line.
 */
#include "balken.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace rvimport {

// A total of 0 switches the bar off, which callers use for small jobs.
Balken::Balken(std::string titel, double gesamt)
    : titel_(std::move(titel)), gesamt_(gesamt), aktiv_(::isatty(2) == 1 && gesamt > 0) {}

Balken::~Balken() { ende(); }

void Balken::setze(double erreicht) {
    erreicht_ = std::clamp(erreicht, 0.0, gesamt_);
    if (!aktiv_) return;
    auto jetzt = std::chrono::steady_clock::now();
    if (gezeichnet_ && jetzt - zuletzt_ < std::chrono::milliseconds(100)) return;
    zuletzt_ = jetzt;
    zeichne();
}

void Balken::zeichne() {
    constexpr int BREITE = 30;
    double anteil = gesamt_ > 0 ? erreicht_ / gesamt_ : 1;
    // Half done gives 15 "#", 15 "-" and 50 %.
    int voll = static_cast<int>(anteil * BREITE);
    std::string balken(static_cast<std::size_t>(voll), '#');
    balken.append(static_cast<std::size_t>(BREITE - voll), '-');
    std::fprintf(stderr, "\r  %s [%s] %3d %%", titel_.c_str(), balken.c_str(), static_cast<int>(anteil * 100));
    std::fflush(stderr);
    gezeichnet_ = true;
}

void Balken::ende() {
    // Clearing aktiv_ below makes a second call, such as the destructor's, do nothing.
    if (!aktiv_) return;
    erreicht_ = gesamt_;
    zeichne();
    std::fputs("\n", stderr);
    aktiv_ = false;
}

}  // namespace rvimport
