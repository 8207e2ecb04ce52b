#include "platform/core/Object.h"

#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/core/ObjectPool.h"

namespace eng {
namespace {
struct Slot {
  Object* ptr = nullptr;
  uint32_t generation = 1;
};
struct Table {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never used, so a zero handle is empty
  std::vector<uint32_t> freeList;
};
Table& table() {
  static Table& t = *new Table();  // never destroyed: see Engine::Shutdown
  return t;
}
}  // namespace

Object::Object() {
  // A program that returns from main without Engine::Shutdown still tears the scenes down in
  // the engine's order, before the exit-time destructors of whatever was created after this.
  static const bool armed = (std::atexit([] { Engine::TearDownAtExit(); }), true);
  (void)armed;
  Table& t = table();
  if (!t.freeList.empty()) {
    index_ = t.freeList.back();
    t.freeList.pop_back();
  } else {
    index_ = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  t.slots[index_].ptr = this;
  generation_ = t.slots[index_].generation;
}

void Object::InvalidateHandle() {
  if (invalidated_) return;
  invalidated_ = true;
  Table& t = table();
  Slot& s = t.slots[index_];
  s.ptr = nullptr;
  ++s.generation;
  t.freeList.push_back(index_);
}

Object::~Object() {
  if (invalidated_) return;
  invalidated_ = true;
  Table& t = table();
  Slot& s = t.slots[index_];
  s.ptr = nullptr;
  ++s.generation;
  t.freeList.push_back(index_);
}

void* Object::operator new(std::size_t size) { return ObjectPool::Allocate(size); }
void Object::operator delete(void* p, std::size_t size) noexcept { ObjectPool::Free(p, size); }

Object* Object::FromHandle(uint32_t index, uint32_t generation) {
  Table& t = table();
  if (index == 0 || index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[index];
  return s.generation == generation ? s.ptr : nullptr;
}

}  // namespace eng
