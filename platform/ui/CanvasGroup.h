#pragma once
// Opacity and input settings shared by a UI subtree. Values combine down the parents (alpha
// multiplies; interactable and blocksRaycasts must hold at every level) until a group with
// ignoreParentGroups. A group that does not block raycasts lets pointers through to what lies
// behind; a group that is not interactable still catches pointers but its controls ignore them.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/ui/ICanvasRaycastFilter.h"

namespace eng {

class GameObject;

class CanvasGroup : public Component, public ICanvasRaycastFilter {
  VOSTREL_COMPONENT(CanvasGroup)

  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  bool IsRaycastLocationValid(Vector2 screen, const Camera* cam) const override { return blocksRaycasts; }

  CanvasGroup();
  ~CanvasGroup() override;

  // Combined opacity of the enabled groups on `go` and above it.
  static float GroupAlpha(const GameObject* go);
  // False when an enabled group on `go` or above it is not interactable.
  static bool GroupsAllowInteraction(const GameObject* go);
  // False when an enabled group on `go` or above it does not block raycasts.
  static bool GroupsBlockRaycasts(const GameObject* go);
};

}  // namespace eng
