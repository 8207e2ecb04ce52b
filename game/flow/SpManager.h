#pragma once
// The slot board's manager: the filled slots in the order they were filled, and the panel
// buttons' entry points.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace eng {
class Canvas;
}
class Dropper;

class SpManager : public eng::Component {
  VOSTREL_COMPONENT(SpManager)

  static eng::Ref<SpManager> instance;
  static SpManager* Instance() { return instance.Get(); }

  eng::Ref<eng::Canvas> canvas;
  std::vector<eng::Ref<Dropper>> draggers;  // the filled slots

  void Awake() override;
  void Test1(Dropper* slot);  // mute
  void Test2(Dropper* slot);  // solo
  void Test3(Dropper* slot);  // empty
};
