#pragma once
// Runs a scene event `delay` seconds of game time after its object is shown: how scene data
// reacts to a panel or image appearing (the result image calling TaskManager.Restart).
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneEvent.h"
#include "platform/data/Registry.h"  // transitional: the registering .cpp includes it

class EnableEvent : public eng::Component {
  VOSTREL_COMPONENT(EnableEvent)

  float delay = 0;           // seconds of game time after the object is shown
  bool once = true;          // run only for the first showing
  eng::SceneEvent onShown;

  void OnEnable() override;

 private:
  eng::Routine Run();
  bool ran_ = false;
};
