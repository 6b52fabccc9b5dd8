#pragma once

// Counts every heap allocation of the process: operator new, the C allocator (malloc, calloc,
// realloc, the aligned forms) and, among them, the physics library's own allocations.
namespace qf::heap {

long allocations();
long physicsAllocations();
// While on, each allocation prints the stack that made it (QF_ALLOC_TRACE=1 turns it on for a count).
void setTrace(bool on);

}  // namespace qf::heap
