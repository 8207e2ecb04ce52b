/*
 * Two one-shot operations over the object's active hierarchy, one adding mesh colliders and one
 * removing colliders; each ends by destroying this component, so only one of them can run per
 * instance.
 */
#include "game/interaction/GenerateColliders.h"
#include "platform/data/Registry.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshRenderer.h"

void GenerateColliders::GanerateColliders() {
  for (eng::MeshRenderer* r : gameObject()->GetComponentsInChildren<eng::MeshRenderer>(false)) {
    eng::GameObject* go = r->gameObject();
    // Any kind of collider counts, so an object with a simpler shape keeps it and gets no mesh
    // collider.
    if (go->GetComponent<eng::Collider>()) continue;
    go->AddComponent<eng::MeshCollider>();
    eng::Log::Info("Add MeshCollider To Object Named " + go->name);
  }
  // Must stay last, since no member may be touched once the component is destroyed.
  eng::GameObject::DestroyImmediate(this);
}

void GenerateColliders::RemoveColliders() {
  // Weak handles, because destroying a collider in the loop below may end one still waiting in
  // this list.
  std::vector<eng::Ref<eng::Collider>> found;
  for (eng::Collider* c : gameObject()->GetComponentsInChildren<eng::Collider>(false)) found.emplace_back(c);
  for (auto& ref : found) {
    eng::Collider* c = ref.Get();
    if (!c) continue;  // its object's first collider went on an earlier turn
    // Takes one collider per turn: an object listed twice for two colliders loses the first, then
    // the other.
    if (eng::Collider* first = c->gameObject()->GetComponent<eng::Collider>())
      eng::GameObject::DestroyImmediate(first);
  }
  eng::GameObject::DestroyImmediate(this);
}

REGISTER_COMPONENT(GenerateColliders)
    .op("GanerateColliders", &GenerateColliders::GanerateColliders)
    .op("RemoveColliders", &GenerateColliders::RemoveColliders);
