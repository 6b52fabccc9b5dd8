/*
 * Replaces the program's global operator new and delete with versions over malloc and free that
 * count allocation attempts in one running total. The total only grows, so a caller measures a
 * stretch of work by subtracting two readings. When __SANITIZE_ADDRESS__ is defined the
 * replacements are left out and heapAllocationsCounted tells callers that the total stays at zero.
 */
#include "platform/tools/heap_count.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace qf {
namespace {
// Atomic because any thread may allocate; relaxed order is enough, as no other data is published
// through the count.
std::atomic<long long> allocations{0};

void* allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would pass for a failure, so an empty request takes one
    // byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(alignment);
    // Rounds the size up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at 64
    // become 163 / 64 * 64 = 128.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
}  // namespace

long long heapAllocations() { return allocations.load(std::memory_order_relaxed); }

#if defined(__SANITIZE_ADDRESS__)
bool heapAllocationsCounted() { return false; }
#else
bool heapAllocationsCounted() { return true; }
#endif

}  // namespace qf

#if !defined(__SANITIZE_ADDRESS__)
void* operator new(std::size_t size) { return qf::allocate(size); }
void* operator new[](std::size_t size) { return qf::allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // This form reports failure by null, so the exception from allocate must end here.
    try {
        return qf::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return qf::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a) { return qf::allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return qf::allocateAligned(size, a); }
// free takes blocks from malloc and aligned_alloc alike, so the delete forms need neither size nor
// alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#endif
