#pragma once

// Counts every heap allocation of the process: operator new, the C allocator (malloc, calloc,
// realloc, the aligned forms) and, among them, the physics library's own allocations.
namespace qf::heap {

long allocations();
long physicsAllocations();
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

}  // namespace qf::heap
