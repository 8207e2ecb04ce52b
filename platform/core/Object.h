#pragma once
// Base of everything that lives in a scene (objects and components), and the weak handle that
// every holder keeps. A handle is an index into one table plus the generation of that slot, so
// a handle to a destroyed object reads as empty instead of dangling (the way Box2D ids work).
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng {

// An object's name: a std::string that counts every change made through it, so a lookup by name
// can keep an index and know when it may be stale (Transform::Find). Reading works as with any
// string; the members that change it are the counted ones below, the others are hidden.
class ObjectName : public std::string {
 public:
  ObjectName() = default;
  ObjectName(const ObjectName&) = default;
  // From text other than a std::string ("a ? go->name : \"none\"" needs it; with a std::string
  // on the other side, write std::string(go->name)).
  template <class T>
    requires(std::is_convertible_v<T, std::string> && !std::is_base_of_v<std::string, std::remove_cvref_t<T>>)
  ObjectName(T&& v) : std::string(std::forward<T>(v)) {}
  ObjectName& operator=(const ObjectName& o) { return Set(o); }
  ObjectName& operator=(ObjectName&& o) { return Set(std::move(o)); }
  template <class T>
  ObjectName& operator=(T&& v) { return Set(std::forward<T>(v)); }
  template <class T>
  ObjectName& operator+=(T&& v) {
    std::string::operator+=(std::forward<T>(v));
    Changed();
    return *this;
  }
  template <class... A>
  ObjectName& assign(A&&... a) {
    std::string::assign(std::forward<A>(a)...);
    Changed();
    return *this;
  }
  template <class... A>
  ObjectName& append(A&&... a) {
    std::string::append(std::forward<A>(a)...);
    Changed();
    return *this;
  }
  void clear() {
    std::string::clear();
    Changed();
  }
  const char& operator[](size_type i) const { return std::string::operator[](i); }
  const char* data() const { return std::string::data(); }
  const_iterator begin() const { return std::string::begin(); }
  const_iterator end() const { return std::string::end(); }

  // Bumped by every change of any object's name.
  static uint64_t Generation() { return generation_; }
  // For a new object's first name, before it is in any list: changes nothing anyone indexed.
  void SetInitial(std::string v) { std::string::operator=(std::move(v)); }

 private:
  template <class T>
  ObjectName& Set(T&& v) {
    std::string::operator=(std::forward<T>(v));
    Changed();
    return *this;
  }
  static void Changed() { ++generation_; }
  static inline uint64_t generation_ = 1;  // objects live on the main thread
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Objects and components come from the object pool (platform/core/ObjectPool.h).
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
  static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
  // The unsized form: clang declares the sized global ones only with -fsized-deallocation.
  static void operator delete(void* p, std::size_t, std::align_val_t align) noexcept {
    ::operator delete(p, align);
  }

  ObjectName name;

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
