#pragma once
// Bullet's allocator for the whole program: blocks Bullet frees are kept in size classes and
// handed back out, so a steady physics step (which builds and frees the same arrays each step)
// takes nothing from the heap. Installed before main; blocks taken from the heap are reported
// to AllocationCount.
#include <cstddef>
#include <cstdint>

namespace eng::BulletAllocator {

// Installs the allocator (done at start-up; calling again does nothing).
void Install();
// Every request Bullet made, whether served from the kept blocks or from the heap.
int64_t Requests();
// Bytes held in kept blocks, waiting for reuse.
size_t KeptBytes();

}  // namespace eng::BulletAllocator
