/*
 * Looks up what a path or name refers to in the running program, and turns a failed lookup into a
 * thrown DataError, so callers get a usable pointer or an exception; only an empty object path
 * gives null.
 */
#include "platform/data/RuntimeContext.h"

#include "platform/data/AssetDatabase.h"
#include "platform/data/Prefab.h"

namespace eng::data {

GameObject* RuntimeContext::ResolveObject(const std::string& path) {
  if (path.empty()) return nullptr;
  GameObject* go = GameObject::Find(path);
  if (!go) throw DataError("no active object at \"" + path + "\"");
  return go;
}

std::shared_ptr<Asset> RuntimeContext::ResolveAsset(const std::string& nameOrPath, const std::type_info& want) {
  std::string err;
  auto a = AssetDatabase::Main().Load(nameOrPath, want, &err);
  if (!a) throw DataError(err);
  return a;
}

Prefab* RuntimeContext::ResolveTemplate(const std::string& nameOrPath) {
  std::string err;
  Prefab* p = AssetDatabase::Main().LoadTemplate(nameOrPath, &err);
  if (!p) throw DataError(err);
  return p;
}

}  // namespace eng::data
