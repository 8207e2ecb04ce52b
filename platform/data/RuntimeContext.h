#pragma once
// Resolves references for calls made at run time (CallOp, Invoke): object paths through
// GameObject::Find across loaded scenes, assets and templates through the asset database.
#include "platform/data/Registry.h"

namespace eng::data {

class RuntimeContext : public ReadContext {
 public:
  GameObject* ResolveObject(const std::string& path) override;
  std::shared_ptr<Asset> ResolveAsset(const std::string& nameOrPath, const std::type_info& want) override;
  Prefab* ResolveTemplate(const std::string& nameOrPath) override;
};

}  // namespace eng::data
