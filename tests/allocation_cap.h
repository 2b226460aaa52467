#pragma once
// The test program's own allocation functions: while a cap is set they refuse any request above
// it (as a full memory would) and remember the largest request refused, so a test can tell that
// a size read from a file never reached an allocation, without the memory being taken.
//
// Include it in one file of a test program only: it defines the program's operator new and
// delete.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace alloccap {

inline std::atomic<size_t> g_cap{0}; // 0: no cap
inline std::atomic<size_t> g_largestRefused{0};

class Cap {
public:
    explicit Cap(size_t bytes) {
        g_largestRefused = 0;
        g_cap = bytes;
    }
    ~Cap() { g_cap = 0; }
    Cap(const Cap&) = delete;
    Cap& operator=(const Cap&) = delete;
    size_t LargestRefused() const { return g_largestRefused; }
};

inline void* Allocate(size_t n) noexcept {
    const size_t cap = g_cap.load(std::memory_order_relaxed);
    if (cap != 0 && n > cap) {
        size_t seen = g_largestRefused.load();
        while (n > seen && !g_largestRefused.compare_exchange_weak(seen, n)) {
        }
        return nullptr;
    }
    return std::malloc(n != 0 ? n : 1);
}

inline void* AllocateOrThrow(size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}

} // namespace alloccap

void* operator new(size_t n) { return alloccap::AllocateOrThrow(n); }
void* operator new[](size_t n) { return alloccap::AllocateOrThrow(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return alloccap::Allocate(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return alloccap::Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
