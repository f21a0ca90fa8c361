/*
 * Puts a per-thread size check in front of malloc and aligned_alloc. The replaced forms of
 * operator new all end in hole, which returns null for a refused or failed request; the throwing
 * forms turn that null into std::bad_alloc, the nothrow forms pass it on. Grenze and setze only
 * change the number compared against, so blocks obtained earlier stay valid and can be freed under
 * any limit.
 */
#include "knapper_speicher.hpp"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace knapper_speicher {
namespace {

// SIZE_MAX means unlimited, as no size_t exceeds it. The initializer is a constant, so allocations
// made before main already find it set.
thread_local std::size_t grenze = SIZE_MAX;

void* hole(std::size_t n, std::size_t ausrichtung) noexcept {
    if (n > grenze) return nullptr;
    // malloc(0) may return null, which the callers would take for exhausted memory.
    if (n == 0) n = 1;
    if (ausrichtung <= alignof(std::max_align_t)) return std::malloc(n);
    // aligned_alloc is given a multiple of the alignment: 100 bytes at alignment 64 become (100 +
    // 63) / 64 * 64 = 128. The limit was compared with the 100.
    return std::aligned_alloc(ausrichtung, (n + ausrichtung - 1) / ausrichtung * ausrichtung);
}

void* hole_oder_wirf(std::size_t n, std::size_t ausrichtung) {
    if (void* p = hole(n, ausrichtung)) return p;
    throw std::bad_alloc();
}

}  // namespace

// The old limit is saved before the new one is set, so nested objects restore correctly when
// destroyed in reverse order on the thread that made them.
Grenze::Grenze(std::size_t hoechstens) : vorher_(grenze) { grenze = hoechstens; }
Grenze::~Grenze() { grenze = vorher_; }

void setze(std::size_t hoechstens) { grenze = hoechstens; }

}  // namespace knapper_speicher

using knapper_speicher::hole;
using knapper_speicher::hole_oder_wirf;
constexpr std::size_t NORMAL = alignof(std::max_align_t);

void* operator new(std::size_t n) { return hole_oder_wirf(n, NORMAL); }
void* operator new[](std::size_t n) { return hole_oder_wirf(n, NORMAL); }
void* operator new(std::size_t n, std::align_val_t a) { return hole_oder_wirf(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return hole_oder_wirf(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return hole(n, NORMAL); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return hole(n, NORMAL); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return hole(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return hole(n, static_cast<std::size_t>(a));
}
// free accepts null and blocks from both malloc and aligned_alloc, so every form of delete can
// ignore size and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
