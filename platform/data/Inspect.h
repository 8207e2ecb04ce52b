#pragma once
// A look into live objects through the reflection registry, for scripts and bots: an object's
// state and every registered field of its components, as JSON.
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace eng {
class Component;
class GameObject;
}  // namespace eng

namespace eng::data {

// The object at a scene path ("Props/Dustbin"), active or not, in any loaded scene, the
// persistent one included; nullptr when there is none.
GameObject* FindObjectByPath(std::string_view path);

// {"name", "path", "active" (in the hierarchy), "activeSelf", "layer", "parent" (a path or
// null), "position", "rotation" (world, Euler degrees), "localPosition", "localRotation",
// "localScale", "components": [type names], and one key per component type: InspectComponent}.
nlohmann::json InspectObject(const GameObject* go);
// {"type", "enabled", field: value, ...}: every registered field that can be read (bases
// included; fields set through setters or custom readers are left out).
nlohmann::json InspectComponent(const Component* c);

// "OBJECT_PATH[:KEY.KEY...]": the object's inspection, or the value at a dotted path into it
// ("Props/Dustbin:TrashBin.isTrashBinPicked", "Player:position.1", list indexes are numbers).
// Null when the key is absent; false with `error` when the object does not exist.
bool InspectPath(const std::string& spec, nlohmann::json& out, std::string& error);

}  // namespace eng::data
