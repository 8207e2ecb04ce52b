#pragma once
// A component field the physics world reads (a body's mass, a collider's size). Every write
// counts in one shared number, so a step compares the fields of every body and collider only
// after some field was written, not every step. Reads and writes look like a plain field's.
#include <cstdint>

namespace eng {

namespace physics_detail {
inline uint64_t g_fieldWrites = 1;
}  // namespace physics_detail

template <class T>
class PhysicsField {
 public:
  PhysicsField() = default;
  PhysicsField(const T& v) : v_(v) {}
  PhysicsField(const PhysicsField&) = default;
  PhysicsField& operator=(const PhysicsField& o) { return *this = o.v_; }
  PhysicsField& operator=(const T& v) {
    v_ = v;
    ++physics_detail::g_fieldWrites;
    return *this;
  }
  template <class U>
  PhysicsField& operator+=(const U& u) { return *this = static_cast<T>(v_ + u); }
  template <class U>
  PhysicsField& operator-=(const U& u) { return *this = static_cast<T>(v_ - u); }
  template <class U>
  PhysicsField& operator*=(const U& u) { return *this = static_cast<T>(v_ * u); }
  template <class U>
  PhysicsField& operator|=(const U& u) { return *this = static_cast<T>(v_ | u); }
  template <class U>
  PhysicsField& operator&=(const U& u) { return *this = static_cast<T>(v_ & u); }
  operator const T&() const { return v_; }
  const T& get() const { return v_; }
  const T* operator->() const { return &v_; }

 private:
  T v_{};
};

}  // namespace eng
