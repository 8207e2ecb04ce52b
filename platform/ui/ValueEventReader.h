#pragma once
// Reading a ValueEvent from scene data. A call is written like a scene event's call
// ({target, component, op, args}); without "args", an operation of one argument receives the
// event's value (a slider bound to MouseSensitivity(float)); with "args", the given arguments
// are passed and the value is dropped.
#include "platform/data/Registry.h"
#include "platform/ui/ValueEvent.h"

namespace eng::data {

struct ValueCallSpec {
  std::string description;
  Ref<Component> target;         // dynamic calls
  std::string op;
  std::function<void()> fixed;   // static calls (already bound)
};

// Parses the calls; throws DataError like ReadSceneEvent.
std::vector<ValueCallSpec> ReadValueCalls(const JsonView& j, ReadContext& ctx);
// Runs op on target with one argument.
void CallWithValue(const Ref<Component>& target, const std::string& op, const Json& value);

template <class T>
void ReadValueEvent(ValueEvent<T>& ev, const JsonView& j, ReadContext& ctx) {
  ev.ClearPersistentCalls();
  for (auto& spec : ReadValueCalls(j, ctx)) {
    if (spec.fixed) {
      auto fn = spec.fixed;
      ev.AddPersistentCall({spec.description, [fn](T) { fn(); }});
    } else {
      auto target = spec.target;
      auto op = spec.op;
      ev.AddPersistentCall({spec.description, [target, op](T v) {
                              if constexpr (std::is_same_v<T, Vector2>)
                                CallWithValue(target, op, Json::array({v.x, v.y}));
                              else
                                CallWithValue(target, op, Json(v));
                            }});
    }
  }
}

}  // namespace eng::data
