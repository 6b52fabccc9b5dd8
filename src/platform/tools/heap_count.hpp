#pragma once
// Heap allocations made through operator new by the process so far, counted by the tools build
// (which replaces the global operator new), so the panel can show a frame's count.
namespace qf {

long long heapAllocations();
// False where another allocator (a sanitizer's) counts them instead of ours.
bool heapAllocationsCounted();

}  // namespace qf
