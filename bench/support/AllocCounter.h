#pragma once
// Counts heap allocations while `alloccount::counting` is set: C++ new (plain and aligned) and
// Bullet's own allocator. Replaces the global operator new and delete, which a program may do in
// one translation unit only: include this once, from the program's single source file.
#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace alloccount {

inline std::atomic<bool> counting{false};
// Every counted allocation, Bullet's included.
inline std::atomic<long long> allocations{0};
// Of those, Bullet's.
inline std::atomic<long long> bulletAllocations{0};

// Zeroes the counts and starts counting.
inline void Start() {
  allocations = 0;
  bulletAllocations = 0;
  counting = true;
}

// Stops counting; the allocations since Start.
inline long long Stop() {
  counting = false;
  return allocations.load();
}

inline void Count() {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}

inline void* BulletAlloc(size_t n) {
  if (counting.load(std::memory_order_relaxed)) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    bulletAllocations.fetch_add(1, std::memory_order_relaxed);
  }
  return std::malloc(n);
}
inline void BulletFree(void* p) { std::free(p); }
// Set at start-up; internal, as the one including file is the only one that needs it.
[[maybe_unused]] static const bool bulletHooked = (btAlignedAllocSetCustom(BulletAlloc, BulletFree), true);

}  // namespace alloccount

// The replacements pair malloc with free by design; the compiler only sees new meeting free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  alloccount::Count();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  alloccount::Count();
  std::size_t al = static_cast<std::size_t>(a);
  if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
