// A counting global allocator for benchmarks that report allocations: every global allocation
// goes through malloc and is counted in gAllocations. Include it in exactly one source file of
// a benchmark program (it defines the replaced operators).
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

// g++ sees malloc'd memory reach the replaced operator delete and warns; the pairing is ours.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

inline std::atomic<long> gAllocations{0};

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
