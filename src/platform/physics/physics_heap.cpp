#include "platform/physics/physics_heap.hpp"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace qf {
namespace {

// Sizes 32, 64, ... 4096; a larger block (a growing pair table) goes to the heap and back.
constexpr int kSizes = 8;
constexpr std::size_t kSmallest = 32;
constexpr std::size_t kLargestPooled = kSmallest << (kSizes - 1);
constexpr std::uint32_t kUnpooled = kSizes;
// Keeps the block after it aligned as malloc's own are.
constexpr std::size_t kHeader = 16;

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex lock;
    std::array<FreeBlock*, kSizes> free{};
    std::array<std::size_t, kSizes> freeCount{};
    std::atomic<long> taken{0};
};

// The physics library has one allocator for the whole process, so its pool is the process's.
Pool& pool() {
    // Never destroyed: the physics library may free blocks while statics are torn down.
    static Pool* p = new Pool;
    return *p;
}

int sizeIndex(std::size_t n) {
    int i = 0;
    for (std::size_t s = kSmallest; s < n; s <<= 1) ++i;
    return i;
}

char* fromHeap(std::size_t bytes, std::uint32_t index) {
    pool().taken.fetch_add(1, std::memory_order_relaxed);
    auto* raw = static_cast<char*>(std::malloc(kHeader + bytes));
    if (!raw) return nullptr;
    *reinterpret_cast<std::uint32_t*>(raw) = index;
    return raw + kHeader;
}

void* allocate(std::size_t n) {
    if (n > kLargestPooled) return fromHeap(n, kUnpooled);
    const int i = sizeIndex(n);
    Pool& p = pool();
    {
        std::lock_guard<std::mutex> hold(p.lock);
        if (FreeBlock* b = p.free[i]) {
            p.free[i] = b->next;
            --p.freeCount[i];
            return b;
        }
    }
    return fromHeap(kSmallest << i, static_cast<std::uint32_t>(i));
}

void release(void* block) {
    if (!block) return;
    char* raw = static_cast<char*>(block) - kHeader;
    const std::uint32_t i = *reinterpret_cast<std::uint32_t*>(raw);
    if (i == kUnpooled) {
        std::free(raw);
        return;
    }
    Pool& p = pool();
    std::lock_guard<std::mutex> hold(p.lock);
    auto* b = static_cast<FreeBlock*>(block);
    b->next = p.free[i];
    p.free[i] = b;
    ++p.freeCount[i];
}

}  // namespace

void installPhysicsHeap() {
    static const bool installed = [] {
        btAlignedAllocSetCustom(allocate, release);
        // Room for the first pairs and bodies of a level, before it is played.
        reservePhysicsHeap(32);
        return true;
    }();
    (void)installed;
}

void reservePhysicsHeap(std::size_t blocksPerSize) {
    Pool& p = pool();
    for (int i = 0; i < kSizes; ++i) {
        std::size_t have;
        {
            std::lock_guard<std::mutex> hold(p.lock);
            have = p.freeCount[i];
        }
        for (; have < blocksPerSize; ++have) release(fromHeap(kSmallest << i, static_cast<std::uint32_t>(i)));
    }
}

long physicsHeapAllocations() { return pool().taken.load(); }

}  // namespace qf
