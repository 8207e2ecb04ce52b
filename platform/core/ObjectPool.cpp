#include "platform/core/ObjectPool.h"

#include <cstdint>
#include <new>
#include <vector>

#include "platform/core/AllocationCount.h"

#if defined(__SANITIZE_ADDRESS__)
#define VOSTREL_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VOSTREL_POOL_OFF 1
#endif
#endif

namespace eng::ObjectPool {
namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kClasses = kMaxSize / kStep;

struct FreeSlot {
  FreeSlot* next;
};

struct SizeClass {
  FreeSlot* free = nullptr;
  // Slots are handed out again in the order they were freed. A scene is torn down in the
  // order it was built, so the next scene's objects take the slots front to back as the first
  // one did; handing out the last freed first laid every other load out backwards, and the
  // walks of such a load ran measurably slower at 10,000 objects.
  FreeSlot* last = nullptr;
  char* carve = nullptr;  // the rest of this class's newest block, cut into slots on demand
  char* carveEnd = nullptr;
};

struct Pool {
  SizeClass classes[kClasses];
  std::vector<void*> blocks;
  std::size_t inUse = 0;
};

Pool& pool() {
  static Pool& p = *new Pool();  // never destroyed: objects may be freed during exit
  return p;
}

[[maybe_unused]] std::size_t ClassOf(std::size_t size) { return (size + kStep - 1) / kStep - 1; }

}  // namespace

bool Pooling() {
#ifdef VOSTREL_POOL_OFF
  return false;
#else
  return true;
#endif
}

void* Allocate(std::size_t size) {
#ifndef VOSTREL_POOL_OFF
  if (size != 0 && size <= kMaxSize) {
    // Counted as the heap allocation it stands for, so per-frame allocation counts still see
    // objects made every frame.
    AllocationCount::Note();
    Pool& p = pool();
    const std::size_t c = ClassOf(size);
    SizeClass& sc = p.classes[c];
    const std::size_t slot = (c + 1) * kStep;
    p.inUse += slot;
    if (FreeSlot* f = sc.free) {
      sc.free = f->next;
      if (!sc.free) sc.last = nullptr;
      return f;
    }
    if (sc.carve == sc.carveEnd) {
      char* block = static_cast<char*>(::operator new(kBlockSize));
      p.blocks.push_back(block);
      sc.carve = block;
      sc.carveEnd = block + kBlockSize / slot * slot;
    }
    void* out = sc.carve;
    sc.carve += slot;
    return out;
  }
#endif
  return ::operator new(size);
}

void Free(void* ptr, std::size_t size) noexcept {
  if (!ptr) return;
#ifndef VOSTREL_POOL_OFF
  if (size != 0 && size <= kMaxSize) {
    Pool& p = pool();
    const std::size_t c = ClassOf(size);
    SizeClass& sc = p.classes[c];
    p.inUse -= (c + 1) * kStep;
    FreeSlot* f = static_cast<FreeSlot*>(ptr);
    f->next = nullptr;
    if (sc.last)
      sc.last->next = f;
    else
      sc.free = f;
    sc.last = f;
    return;
  }
#endif
  (void)size;
  ::operator delete(ptr);
}

std::size_t BytesInUse() { return pool().inUse; }
std::size_t BytesReserved() { return pool().blocks.size() * kBlockSize; }

}  // namespace eng::ObjectPool
