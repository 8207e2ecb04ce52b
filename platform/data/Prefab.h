#pragma once
// A scene object template: an object tree kept as data, copied into the world by Instantiate.
// Templates live under assets/templates/ and are loaded once for the run.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"
#include "platform/data/Asset.h"
#include "platform/data/JsonView.h"

namespace eng {

class GameObject;
class Transform;

class Prefab : public Asset {
 public:
  const char* AssetKind() const override { return "Prefab"; }
  // The root object's description: the template file as read (`document`), or a value made in
  // code (`root`, read when there is no document).
  nlohmann::json root;
  std::unique_ptr<data::JsonDocument> document;
  data::JsonView description() const { return document ? document->root() : data::JsonView(root); }
};

// Copies a template under `parent` (root of the active scene when nullptr) at a world pose.
// Every field and reference is set before the copy's Awake/OnEnable run. nullptr on bad data
// (the error is logged).
GameObject* Instantiate(const Prefab* prefab, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
// Copies a template under `parent` keeping the template root's local pose.
GameObject* Instantiate(const Prefab* prefab, Transform* parent = nullptr);

}  // namespace eng
