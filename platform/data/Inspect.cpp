/*
 * Turns live scene objects into JSON snapshots and answers dotted queries into them. A query is
 * split at its first colon: the left part is followed through the loaded scenes to an object,
 * which is written out with its components through the reflection registry, and the right part is
 * then followed key by key through that result. Nothing is kept between calls, so even a query for
 * one value builds the whole object's JSON.
 */
#include "platform/data/Inspect.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/data/Registry.h"

namespace eng::data {

GameObject* FindObjectByPath(std::string_view path) {
  if (path.empty()) return nullptr;
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (Scene* s : SceneManager::AllScenes())
    for (GameObject* r : s->GetRootGameObjects()) {
      // Root names may repeat: a root that matches but lacks the rest of the path does not end the
      // search, so a later one is still tried.
      if (r->name != first) continue;
      if (slash == std::string_view::npos) return r;
      if (Transform* t = r->transform()->Find(path.substr(slash + 1))) return t->gameObject();
    }
  return nullptr;
}

Json InspectComponent(const Component* c) {
  Json out = Json::object();
  if (!c) return nullptr;
  const TypeInfo* t = Registry::TypeOf(c);
  out["type"] = t ? t->name : std::string(c->TypeName());
  out["enabled"] = c->enabled();
  if (!t || !t->fromComponent) return out;
  void* base = t->fromComponent(const_cast<Component*>(c));
  for (const std::string& name : t->FieldNames()) {
    // Starts from `base` again for each field, so an adjustment made to `self` for one field
    // cannot carry over to the next.
    void* self = base;
    const FieldInfo* f = t->FindField(name, self);
    // The name check keeps a field called "type" or "enabled" from replacing the values set above.
    if (f && f->write && !out.contains(name)) out[name] = f->write(self);
  }
  return out;
}

Json InspectObject(const GameObject* go) {
  if (!go) return nullptr;
  const Transform* tr = go->transform();
  Json out = Json::object();
  out["name"] = go->name;
  out["path"] = WriteObjectRef(go);
  out["active"] = go->activeInHierarchy();
  out["activeSelf"] = go->activeSelf();
  out["layer"] = static_cast<int>(go->layer);
  out["parent"] = WriteObjectRef(go->parentObject());
  out["position"] = WriteVector3(tr->position());
  out["rotation"] = WriteVector3(tr->eulerAngles());
  out["localPosition"] = WriteVector3(tr->localPosition());
  out["localRotation"] = WriteVector3(tr->localEulerAngles());
  out["localScale"] = WriteVector3(tr->localScale());
  Json names = Json::array();
  for (auto& c : go->components()) {
    Json one = InspectComponent(c.get());
    std::string type = one["type"].get<std::string>();
    names.push_back(type);
    if (!out.contains(type)) out[type] = std::move(one);  // the first of a kind, as lookups find it
  }
  out["components"] = std::move(names);
  return out;
}

bool InspectPath(const std::string& spec, Json& out, std::string& error) {
  size_t colon = spec.find(':');
  std::string objPath = spec.substr(0, colon);
  GameObject* go = FindObjectByPath(objPath);
  if (!go) {
    error = "no object \"" + objPath + "\"";
    return false;
  }
  Json all = InspectObject(go);
  // Preset to null, so the early `return true` exits below report an absent key as null, not as an
  // error.
  out = nullptr;
  const Json* cur = &all;
  if (colon != std::string::npos) {
    std::string rest = spec.substr(colon + 1);
    size_t start = 0;
    // `<=` lets an empty last part through: "Player:" looks up the key "" instead of returning the
    // whole object.
    while (start <= rest.size()) {
      size_t dot = rest.find('.', start);
      std::string part = rest.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      if (cur->is_object()) {
        auto it = cur->find(part);
        if (it == cur->end()) return true;
        cur = &*it;
      } else if (cur->is_array()) {
        char* end = nullptr;
        long i = std::strtol(part.c_str(), &end, 10);
        // `*end` refuses trailing text such as "1x". The empty check is separate because strtol on
        // "" leaves `*end` at the terminator and gives 0, which would pass as index 0.
        if (part.empty() || *end || i < 0 || i >= static_cast<long>(cur->size())) return true;
        cur = &(*cur)[static_cast<size_t>(i)];
      } else {
        return true;
      }
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
  }
  out = *cur;
  return true;
}

}  // namespace eng::data
