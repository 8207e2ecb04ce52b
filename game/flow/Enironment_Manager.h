#pragma once
// Adds the level's environment scene on top of the job scene, and (an authoring command) fills
// marked places with copies of one template.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace eng {
class Prefab;  // a template: the .cpp includes platform/data/Prefab.h
}

class Enironment_Manager : public eng::Component {
  VOSTREL_COMPONENT(Enironment_Manager)

  static eng::Ref<Enironment_Manager> instance;
  // The last created environment manager (empty when none is alive).
  static Enironment_Manager* Instance() { return instance.Get(); }

  std::string sceneName;                        // the environment scene to add
  std::vector<eng::Ref<eng::GameObject>> parents;  // the places PlacePrefabs fills
  eng::Prefab* prefab = nullptr;                // what PlacePrefabs copies

  void Awake() override;

  // Puts one copy of `prefab` at each of `parents`, at its origin with no rotation.
  void PlacePrefabs();
};
