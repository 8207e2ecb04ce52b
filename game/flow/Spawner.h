#pragma once
// A test component: a tap on the world spawns the selected floating-text template at the hit
// point for `LifeTime` seconds; an immediate-mode panel picks the template.
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/ImmediateGui.h"

namespace eng {
class Prefab;
}

class Spawner : public eng::Component {
  VOSTREL_COMPONENT(Spawner)

  std::vector<eng::Prefab*> TextFloat;
  int index = 0;
  float LifeTime = 5;

  void Update() override;
  void OnDisable() override;
  // Spawns at the first hit of a ray through a screen point; false when nothing was hit.
  bool SpawnAt(eng::Vector2 screen);

  eng::ImmediateGui& gui() { return gui_; }

 private:
  void OnGUI();
  eng::ImmediateGui gui_;
};
