#pragma once
// Scene data reads and writes a PhysicsField as the value inside it. For the registering .cpp,
// after platform/data/Registry.h (headers stay clear of the registry).
#include "platform/physics/PhysicsField.h"

namespace eng {

template <class T>
void Read(PhysicsField<T>& out, const data::JsonView& j, data::ReadContext& ctx) {
  T v = out.get();
  data::Read(v, j, ctx);
  out = v;
}

template <class T>
data::Json Write(const PhysicsField<T>& v) {
  return data::Write(v.get());
}

}  // namespace eng
