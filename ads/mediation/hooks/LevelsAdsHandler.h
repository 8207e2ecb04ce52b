#pragma once
// An in-house tile inside a level-list scroll view: takes the next free catalogue entry (at most
// three tiles live at a time), stays out of the list until its placement's promo window shows,
// then takes its place among the list's rows.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"

class CrossPromoController;
namespace eng {
class ScrollRect;
}

class LevelsAdsHandler : public eng::Component {
  VOSTREL_COMPONENT(LevelsAdsHandler)

  static constexpr int kMaxTiles = 3;

  eng::Ref<eng::ScrollRect> m_ScrollRect;            // found at creation
  eng::Ref<CrossPromoController> m_ScrollViewAdd;    // found at creation
  bool useVideo = false;

  void Awake() override;
  // Takes the next free entry index, or destroys the tile when three are taken.
  void AssignIndex();
  int GetIndex() const { return InhouseIndex; }

  // [SECTION] read by the scenario runner and tests
  bool placed() const { return placed_; }
  int siblingIndex() const { return SiblingIndex; }

 private:
  eng::Routine WaitForWindow();
  bool WindowActive() const;

  int SiblingIndex = 0;
  int InhouseIndex = -1;
  eng::Ref<eng::Transform> home_;  // the tile's first parent (the list without a scroll view)
  bool placed_ = false;
  struct Place {
    eng::Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  } place_;
  bool hasPlace_ = false;
};
