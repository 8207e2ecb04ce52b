#include "platform/physics/BulletAllocator.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/core/AllocationCount.h"

namespace eng::BulletAllocator {
namespace {

// Classes of 32 bytes << k; larger blocks go to the heap and back each time.
constexpr int kClasses = 18;  // up to 4 MiB
constexpr size_t kSmallest = 32;
// Blocks kept past this go back to the heap (a big scene unloaded does not stay resident).
constexpr size_t kKeepLimit = 64u << 20;
constexpr uint32_t kMagic = 0xB7A110C5u;

// In front of every block; 16 bytes keep the block as aligned as malloc's.
struct alignas(16) Header {
  uint32_t magic;
  int32_t cls;  // -1: not kept
  Header* next;
};
static_assert(sizeof(Header) == 16);

std::mutex mutex;
Header* freeLists[kClasses] = {};
size_t keptBytes = 0;
std::atomic<int64_t> requests{0};

int ClassOf(size_t n) {
  size_t c = kSmallest;
  for (int k = 0; k < kClasses; ++k, c <<= 1)
    if (n <= c) return k;
  return -1;
}
size_t ClassSize(int k) { return kSmallest << k; }

void* Alloc(size_t n) {
  requests.fetch_add(1, std::memory_order_relaxed);
  int k = ClassOf(n);
  if (k >= 0) {
    std::lock_guard<std::mutex> lock(mutex);
    if (Header* h = freeLists[k]) {
      freeLists[k] = h->next;
      keptBytes -= ClassSize(k);
      return h + 1;
    }
  }
  size_t size = k >= 0 ? ClassSize(k) : n;
  auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + size));
  if (!h) return nullptr;
  AllocationCount::NoteBullet();
  h->magic = kMagic;
  h->cls = k;
  h->next = nullptr;
  return h + 1;
}

void Free(void* p) {
  if (!p) return;
  Header* h = static_cast<Header*>(p) - 1;
  if (h->magic != kMagic) {  // never ours: not expected, but the heap can take it back
    std::free(p);
    return;
  }
  if (h->cls >= 0) {
    std::lock_guard<std::mutex> lock(mutex);
    if (keptBytes + ClassSize(h->cls) <= kKeepLimit) {
      h->next = freeLists[h->cls];
      freeLists[h->cls] = h;
      keptBytes += ClassSize(h->cls);
      return;
    }
  }
  std::free(h);
}

}  // namespace

void Install() {
  static const bool once = (btAlignedAllocSetCustom(Alloc, Free), true);
  (void)once;
}

int64_t Requests() { return requests.load(std::memory_order_relaxed); }

size_t KeptBytes() {
  std::lock_guard<std::mutex> lock(mutex);
  return keptBytes;
}

namespace {
// Before main, so no Bullet block is ever taken by one allocator and freed by the other.
[[maybe_unused]] const bool installed = (Install(), true);
}  // namespace

}  // namespace eng::BulletAllocator
