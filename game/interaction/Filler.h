#pragma once
// An on-screen fill gauge: shown, it moves over a world point, fills in one second and then makes
// the player hold the body last looked at; hidden, it empties and stops every running tween.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"

class Filler : public eng::Component {
  VOSTREL_COMPONENT(Filler)

  eng::Ref<eng::Image> filler;  // the gauge image filled from its current amount to 1
  eng::Vector2 fillerOffset;    // pixels added to the target's screen point
  eng::Vector3 targetPos;       // the world point the gauge is placed over

  // Places the gauge over targetPos and starts filling (runs when the gauge is shown).
  void FillerTarget();
  // Empties the gauge and stops every running tween of the game (runs when it is hidden).
  void Reset_Filler();
  // The world point for the next showing.
  void AssignFillerData(eng::Vector3 targetPos);

  void OnEnable() override { FillerTarget(); }
  void OnDisable() override { Reset_Filler(); }
};
