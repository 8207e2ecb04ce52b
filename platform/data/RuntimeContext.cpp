#include "platform/data/RuntimeContext.h"

namespace eng::data {

GameObject* RuntimeContext::ResolveObject(const std::string& path) {
  if (path.empty()) return nullptr;
  std::string_view p = path;
  if (p.front() == '/') p.remove_prefix(1);
  GameObject* go = GameObject::Find(p);
  if (!go) throw DataError("no object at \"" + path + "\"");
  return go;
}

std::shared_ptr<Asset> RuntimeContext::ResolveAsset(const std::string& nameOrPath, const std::type_info&) {
  throw DataError("unknown asset \"" + nameOrPath + "\"");
}

Prefab* RuntimeContext::ResolveTemplate(const std::string& nameOrPath) {
  throw DataError("unknown template \"" + nameOrPath + "\"");
}

}  // namespace eng::data
