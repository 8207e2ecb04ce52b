#pragma once
// Holds the painting and washing brushes while the player holds the action: the left mouse
// button or Space on a desktop, the on-screen hold button on a touch screen. The hold button is
// shown only while one of the brushes is ready (its tool is out).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/paint/PaintBrush.h"
#include "platform/ui/HoldButton.h"

class BrushInput : public eng::Component {
  VOSTREL_COMPONENT(BrushInput)

  std::vector<eng::Ref<eng::PaintBrush>> brushes;
  eng::Ref<eng::HoldButton> holdButton;  // the on-screen action, shown while a brush is ready

  // The action is held this frame (keys, mouse or the on-screen button).
  bool ActionHeld() const;
  // A script or a test holds the action (as if Space were down).
  static void SetScriptedHold(bool on) { scriptedHold_ = on; }

  void Update() override;

 private:
  static bool scriptedHold_;
};
