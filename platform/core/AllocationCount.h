#pragma once
// Heap allocations made by the whole program so far: every C++ `new` (the program's global
// operator new is replaced here, counting and then calling malloc) and every block Bullet's
// allocator takes from the heap (the physics layer reports those). Plain malloc calls from C
// libraries are not seen. Counting is always on and costs one relaxed atomic add.
//
// A frame allocates nothing when the totals read before and after it are equal.
#include <cstdint>

namespace eng::AllocationCount {

// Every counted heap allocation, Bullet's included.
int64_t Total();
// Of those, Bullet's.
int64_t Bullet();
// Called by the physics layer when Bullet's allocator takes a block from the heap.
void NoteBullet();
// Called by the replaced operator new.
void Note();

}  // namespace eng::AllocationCount
