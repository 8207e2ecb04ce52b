#pragma once
// The hint button's handler: a press shows hint markers in the scene for 5 seconds of game time
// while the button's gauge fills from 0 to 1; meanwhile the button cannot be pressed. The
// markers are either one fixed list or the first of the groups by task kind, which shrink as
// scene data removes markers of finished work.
#include <vector>

#include "game/interaction/Hints_Data.h"
#include "game/interaction/TaskMainEnum.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

class Hint : public eng::Component {
  VOSTREL_COMPONENT(Hint)

  static constexpr float kShowSeconds = 5.0f;

  // Never set by the game; stays empty.
  static Hint* Instance() { return instance.Get(); }

  std::vector<eng::Ref<eng::GameObject>> hints;  // markers shown by Hint_Activation
  eng::Ref<eng::Button> hintBtn;                 // not pressable while hints show
  eng::Ref<eng::Image> hintFiller;               // the gauge, 0 to 1 over a showing
  std::vector<Hints_Data> hints_Data;            // groups by task kind; the first is current

  // Shows the markers of `hints` for 5 seconds.
  void Hint_Activation();
  // Shows the markers of the first group for 5 seconds; nothing when no group is left.
  void Random_Hud_Activation();
  // Takes `hud` out of the first group of kind `enum_Main`; a group left empty is dropped.
  void Remove_Placed_Items_HUD(eng::GameObject* hud, TaskMainEnum enum_Main);

  // A showing is running.
  bool IsShowing() const { return showing_; }
  // The markers of the running showing (empty when none runs).
  const std::vector<eng::Ref<eng::GameObject>>& shownMarkers() const { return shown_; }

 private:
  static eng::Ref<Hint> instance;
  void Show(const std::vector<eng::Ref<eng::GameObject>>& markers);
  bool showing_ = false;
  std::vector<eng::Ref<eng::GameObject>> shown_;
};
