#pragma once
// A world-space text that lives `LifeTime` seconds, can fade out over its last second, and keeps
// turned to the camera that draws it. The reward effects spawn it from a template.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/TextMesh.h"

class FloatingText : public eng::Component {
  VOSTREL_COMPONENT(FloatingText)

  eng::Ref<eng::TextMesh> textMesh;  // found on the same object at creation
  float LifeTime = 1;
  bool FadeEnd = false;
  eng::Color TextColor{1, 1, 1, 1};  // r, g, b are used; the opacity comes from `alpha`
  float alpha = 1;
  float timeTemp = 0;  // engine time at start

  void Awake() override;
  void Start() override;
  void Update() override;

  // Sets the displayed text; does nothing without a text mesh.
  void SetText(std::string text);
};
