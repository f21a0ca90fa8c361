#pragma once
// Memory that runs out on demand, for the paths that must answer without any: a test binary
// linked with this library replaces the global operator new and delete. Per thread, every
// allocation above a limit fails as it would when the address space is used up.
//
//   knapper_speicher::Grenze knapp(1 << 20);  // on this thread: no block above 1 MiB
//   knapper_speicher::Grenze nichts(0);       // nothing at all
#include <cstddef>

namespace knapper_speicher {

class Grenze {
public:
    explicit Grenze(std::size_t hoechstens);
    ~Grenze();
    Grenze(const Grenze&) = delete;
    Grenze& operator=(const Grenze&) = delete;

private:
    std::size_t vorher_;
};

// Sets the limit of the calling thread for good (for threads that end right after).
void setze(std::size_t hoechstens);

}  // namespace knapper_speicher
