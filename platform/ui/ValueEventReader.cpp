/*
 * Turns a JSON list of calls into specs of two sorts: fixed ones, already bound, and dynamic ones
 * that keep a target and an operation name. ReadValueEvent wraps both as listeners, and the
 * dynamic ones come back through CallWithValue with the event's value. Problems in the data throw
 * while reading; a failing operation is logged when the event fires.
 */
#include "platform/ui/ValueEventReader.h"

#include "platform/data/Registry.h"

#include "platform/core/Log.h"

namespace eng::data {

std::vector<ValueCallSpec> ReadValueCalls(const JsonView& j, ReadContext& ctx) {
  std::vector<ValueCallSpec> out;
  if (j.is_null()) return out;
  if (!j.is_array()) throw DataError("expected a list of calls, got " + JsonTypeName(j));
  for (std::size_t i = 0; i < j.size(); ++i) {
    const JsonView call = j[i];
    std::string at = "[" + std::to_string(i) + "]";
    if (!call.is_object() || call.contains("args") || !call.contains("op")) {
      // Fixed arguments (or a malformed call): the scene event reader states the errors.
      SceneEvent tmp;
      try {
        // The call is read as a list of one, so its errors are located at "[0]". That prefix is
        // swapped for the real index: for the third call, "[0]" becomes "[2]".
        ReadSceneEvent(tmp, Json::array({call.ToJson()}), ctx);
      } catch (const DataError& e) {
        std::string where = e.where();
        if (where.rfind("[0]", 0) == 0) where = where.substr(3);
        throw DataError(at + where, e.message());
      }
      for (auto& c : tmp.persistentCalls()) out.push_back({c.description, {}, {}, c.fn});
      continue;
    }
    std::string target = ".", component, op;
    try {
      if (auto it = call.find("target"); it != call.end()) Read(target, *it, ctx);
      if (auto it = call.find("component"); it != call.end()) Read(component, *it, ctx);
      Read(op, *call.find("op"), ctx);
    } catch (const DataError& e) {
      throw e.Prefixed(at);
    }
    GameObject* go = ctx.ResolveObject(target.empty() ? "." : target);
    if (!go) continue;  // a reference a dry run leaves unchecked ("/..." or "~/..." in a template alone)
    Component* c = nullptr;
    const OpInfo* info = nullptr;
    if (!component.empty()) {
      c = FindComponentByType(go, component);
      if (!c) throw DataError(at, "object \"" + target + "\" has no component " + component);
      const TypeInfo* t = Registry::TypeOf(c);
      info = t ? t->FindOp(op) : nullptr;
    } else {
      // With no component named, the first one whose type has the operation is taken, and its type
      // name goes into the description.
      for (auto& cc : go->components()) {
        const TypeInfo* t = Registry::TypeOf(cc.get());
        if (t && (info = t->FindOp(op))) {
          c = cc.get();
          component = t->name;
          break;
        }
      }
    }
    if (!info) throw DataError(at, "no operation \"" + op + "\" on \"" + target + "\"");
    std::string desc = target + ":" + component + "." + op;
    if (info->arity == 1) {
      // The operation is looked up again by name on each call, since the value is not known yet.
      out.push_back({desc, Ref<Component>(c), op, {}});
    } else if (info->arity == 0) {
      BoundCall bound = info->bind(Json::array(), ctx);
      // The Ref is checked when the event fires, so a component destroyed by then is skipped.
      Ref<Component> ref(c);
      out.push_back({desc, {}, {}, [ref, bound] {
                       if (Component* cc = ref.Get()) bound(cc);
                     }});
    } else {
      throw DataError(at, "operation \"" + op + "\" takes " + std::to_string(info->arity) +
                              " arguments; give them in \"args\"");
    }
  }
  return out;
}

void CallWithValue(const Ref<Component>& target, const std::string& op, const Json& value) {
  Component* c = target.Get();
  if (!c) return;
  std::string error;
  if (!CallOp(c, op, Json::array({value}), &error)) Log::Error("UI event: " + error);
}

}  // namespace eng::data
