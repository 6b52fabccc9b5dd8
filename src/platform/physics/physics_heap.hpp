#pragma once

#include <cstddef>

namespace qf {

// The physics library's memory: blocks it frees are kept by size and handed back when it asks
// again, so pairs that start and stop touching, and bodies that leave and rejoin the world, do not
// reach the heap once the blocks of their sizes exist. Installed before the first physics world.
void installPhysicsHeap();
// At least this many free blocks of every pooled size, taken from the heap now rather than in play.
void reservePhysicsHeap(std::size_t blocksPerSize);
// Blocks taken from the heap so far: a block reused from the pool is not counted.
long physicsHeapAllocations();

}  // namespace qf
