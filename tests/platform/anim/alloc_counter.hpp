#pragma once

// Counts heap allocations made by this test binary while an AllocationCounter is alive, so tests can
// check that per-frame code stays off the heap once warmed up.

#include <atomic>

namespace qf {

extern std::atomic<int> gAllocations;
extern std::atomic<bool> gCountAllocations;

class AllocationCounter {
public:
    AllocationCounter() {
        gAllocations = 0;
        gCountAllocations = true;
    }
    ~AllocationCounter() { gCountAllocations = false; }
    int allocations() const { return gAllocations.load(); }
};

}  // namespace qf
