#pragma once
// Highlights an object: while enabled, every mesh on the object and below it gets a coloured
// outline of `outlineWidth` pixels. Interactables switch it on while they are looked at.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {

enum class OutlineMode {
  OutlineAll,      // the outline shows through other objects
  OutlineVisible,  // only where the outline itself is not hidden
};

class Outline : public Component {
  VOSTREL_COMPONENT(Outline)

  OutlineMode outlineMode = OutlineMode::OutlineAll;
  Color outlineColor = Color::white();
  float outlineWidth = 4;  // pixels at 720 lines; scales with the screen height

  // Outlines enabled in the hierarchy, in the order they were enabled.
  static const std::vector<Outline*>& all();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace eng
