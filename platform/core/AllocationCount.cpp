/*
 * Replaces the program's global new and delete so that allocations can be counted. The new
 * operators note one allocation in an atomic total before asking the C heap for memory, so failed
 * attempts count too. Array forms forward to the single-object forms and are therefore counted
 * once. Deletes only free, so the counts never fall.
 */
#include "platform/core/AllocationCount.h"

#include "platform/core/HeapSettings.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace eng::AllocationCount {
namespace {
// Constant-initialised, so allocations made during static initialisation are counted too.
constinit std::atomic<int64_t> total{0};
constinit std::atomic<int64_t> bullet{0};
}  // namespace

int64_t Total() { return total.load(std::memory_order_relaxed); }
int64_t Bullet() { return bullet.load(std::memory_order_relaxed); }
// Raises both counters itself, so a block reported here must not be passed to Note as well.
void NoteBullet() {
  total.fetch_add(1, std::memory_order_relaxed);
  bullet.fetch_add(1, std::memory_order_relaxed);
}

void Note() { total.fetch_add(1, std::memory_order_relaxed); }

// Here because this file is in every program: see HeapSettings.h.
[[maybe_unused]] const bool heapSettingsApplied = HeapSettings::Apply();

}  // namespace eng::AllocationCount

// The replacements pair malloc with free by design; the compiler only sees new meeting free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  // Counting must not allocate through new, or this would call itself without end; an atomic add
  // does not.
  eng::AllocationCount::Note();
  // malloc(0) may return null, which would be taken for failure here, so a zero-size request asks
  // for one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  eng::AllocationCount::Note();
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(std::size_t n, std::align_val_t a) {
  eng::AllocationCount::Note();
  std::size_t al = static_cast<std::size_t>(a);
  // The size is rounded up to a multiple of the alignment: 100 bytes aligned to 64 gives 163 / 64
  // = 2, then 2 * 64 = 128.
  if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  eng::AllocationCount::Note();
  std::size_t al = static_cast<std::size_t>(a);
  return std::aligned_alloc(al, (n + al - 1) / al * al);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t& t) noexcept {
  return operator new(n, a, t);
}
// Blocks from malloc and aligned_alloc both go back through free, so the forms below ignore size
// and alignment; null does nothing.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
