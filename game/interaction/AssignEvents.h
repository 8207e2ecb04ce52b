#pragma once
// Implemented by every object the pick ray can address. The ray calls AssignListener in every
// frame the object is addressed, so an implementation must be idempotent and cheap: show one
// context button with its verb, bind the click to its own PerformAction, and usually enable its
// highlight and register its RemoveWhenNotHit as the no-hit callback.
class AssignEvents {
 public:
  virtual ~AssignEvents() = default;
  // Rewires a context button for this object; runs every frame it is addressed.
  virtual void AssignListener() = 0;
};
