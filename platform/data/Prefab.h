#pragma once
// A scene object template: an object tree kept as data, copied into the world by Instantiate.
// Templates live under assets/templates/ and are loaded once for the run.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"
#include "platform/data/Asset.h"

namespace eng {

class GameObject;
class Transform;

class Prefab : public Asset {
 public:
  const char* AssetKind() const override { return "Prefab"; }
  // The root object's description, as written in the template file (already checked).
  nlohmann::json root;
};

// Copies a template under `parent` (root of the active scene when nullptr) at a world pose.
// Every field and reference is set before the copy's Awake/OnEnable run. nullptr on bad data
// (the error is logged).
GameObject* Instantiate(const Prefab* prefab, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
// Copies a template under `parent` keeping the template root's local pose.
GameObject* Instantiate(const Prefab* prefab, Transform* parent = nullptr);

}  // namespace eng
