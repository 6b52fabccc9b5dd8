#pragma once

// Counts every heap allocation of the process: operator new and the C allocator (malloc,
// calloc, realloc, the aligned forms). A test binary links it to hold code to a promise of
// allocating nothing; the physics library's own share is physicsHeapAllocations().
namespace qf::heap {

long allocations();
// Once the GL driver is loaded: its allocations inside GL calls are counted apart from then on,
// as the frame's own code cannot avoid them.
void setDriverLoaded();
long driverAllocations();
// From now on only the calling thread's allocations are counted (the frame's); those of other
// threads, such as the writers of the preference and analytics files, are counted apart.
void countOnlyThisThread();
long otherThreadAllocations();
// While on, each allocation prints the stack that made it (QF_ALLOC_TRACE=1 turns it on for a count).
void setTrace(bool on);

// The allocations made while it lives (on the threads counted).
class Count {
public:
    Count() : start_(allocations()) {}
    long made() const { return allocations() - start_; }

private:
    long start_;
};

}  // namespace qf::heap
