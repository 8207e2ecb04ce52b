#pragma once
// A scene-building tool: gives every mesh below it a mesh collider (or takes the colliders
// away), then removes itself.
#include "platform/core/Component.h"

class GenerateColliders : public eng::Component {
  VOSTREL_COMPONENT(GenerateColliders)

  // Adds a mesh collider to each active object below (and this one) that has a mesh renderer
  // and no collider, then destroys this component.
  void GanerateColliders();
  // Destroys the first collider of each active object below that has one, then this component.
  void RemoveColliders();
};
