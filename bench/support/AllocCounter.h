#pragma once
// Heap allocations between Start and Stop, read from the program's own counter
// (platform/core/AllocationCount: every C++ new, and every block Bullet's allocator takes from the
// heap). Safe to include from any number of files.
#include <atomic>

#include "platform/core/AllocationCount.h"
#include "platform/physics/BulletAllocator.h"

namespace alloccount {

// Filled by Stop: the allocations since Start, and how many of them were Bullet's.
inline std::atomic<long long> allocations{0};
inline std::atomic<long long> bulletAllocations{0};
// Bullet's requests since Start, served from its kept blocks or the heap.
inline std::atomic<long long> bulletRequests{0};
inline long long startTotal = 0, startBullet = 0, startRequests = 0;

inline void Start() {
  startTotal = eng::AllocationCount::Total();
  startBullet = eng::AllocationCount::Bullet();
  startRequests = eng::BulletAllocator::Requests();
}

// The allocations since Start.
inline long long Stop() {
  allocations = eng::AllocationCount::Total() - startTotal;
  bulletAllocations = eng::AllocationCount::Bullet() - startBullet;
  bulletRequests = eng::BulletAllocator::Requests() - startRequests;
  return allocations.load();
}

}  // namespace alloccount
