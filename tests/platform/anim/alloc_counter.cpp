// The counting allocator below pairs malloc with free; GCC cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "alloc_counter.hpp"

#include <cstdlib>
#include <new>

namespace qf {
std::atomic<int> gAllocations{0};
std::atomic<bool> gCountAllocations{false};
}  // namespace qf

void* operator new(std::size_t size) {
    if (qf::gCountAllocations) ++qf::gAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }

void operator delete(void* p, std::size_t) noexcept { std::free(p); }
