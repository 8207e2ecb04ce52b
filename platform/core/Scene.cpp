#include "platform/core/Scene.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace eng {

Scene::~Scene() { DestroyAll(); }

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  for (auto& r : roots_) out.push_back(r.get());
  return out;
}

void Scene::DestroyAll() {
  for (size_t i = 0; i < roots_.size(); ++i)
    if (roots_[i]) roots_[i]->DestroyTree();
  auto roots = std::move(roots_);
  roots_.clear();
  for (auto& r : roots) Engine::Bury(std::move(r));
}

}  // namespace eng
