#include "platform/core/Scene.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace eng {

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() { DestroyAll(); }

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  for (auto& r : roots_) out.push_back(r.get());
  return out;
}

void Scene::DestroyAll() {
  Engine::BeginTeardown();
  // Teardown hooks may destroy roots (leaving the list) or create new ones: walk a snapshot,
  // and again for roots that appeared meanwhile.
  for (int pass = 0; pass < 4; ++pass) {
    std::vector<Ref<GameObject>> live;
    for (auto& r : roots_)
      if (r && !r->tearingDown_) live.emplace_back(r.get());
    if (live.empty()) break;
    for (auto& r : live)
      if (GameObject* g = r.Get()) g->DestroyTree();
  }
  auto roots = std::move(roots_);
  roots_.clear();
  for (auto& r : roots) Engine::Bury(std::move(r));
  Engine::EndTeardown();
}

}  // namespace eng
