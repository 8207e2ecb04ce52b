#pragma once
// Base of everything that lives in a scene (objects and components), and the weak handle that
// every holder keeps. A handle is an index into one table plus the generation of that slot, so
// a handle to a destroyed object reads as empty instead of dangling (the way Box2D ids work).
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::string name;

  uint32_t HandleIndex() const { return index_; }
  uint32_t HandleGeneration() const { return generation_; }
  // True once Destroy was asked for; the object still exists until the end of the frame.
  bool IsDestroying() const { return destroying_; }

  // Looks a live object up by handle; nullptr when that object is gone.
  static Object* FromHandle(uint32_t index, uint32_t generation);
  // Makes every handle to this object read as empty now; the memory is freed later.
  void InvalidateHandle();
  bool HandleValid() const { return !invalidated_; }

 protected:
  friend class World;
  bool destroying_ = false;

 private:
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
  bool invalidated_ = false;
};

// Weak, generation-checked reference. Empty after its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* p) { Set(p); }
  template <class U>
  Ref(const Ref<U>& o) { Set(static_cast<const T*>(o.Get())); }
  Ref& operator=(const T* p) { Set(p); return *this; }

  T* Get() const {
    if (!ptr_) return nullptr;
    Object* o = Object::FromHandle(index_, generation_);
    return o ? ptr_ : nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  void Reset() { ptr_ = nullptr; }

 private:
  void Set(const T* p) {
    ptr_ = const_cast<T*>(p);
    if (p) {
      const Object* o = static_cast<const Object*>(p);
      index_ = o->HandleIndex();
      generation_ = o->HandleGeneration();
    }
  }
  T* ptr_ = nullptr;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace eng
