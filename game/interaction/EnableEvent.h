#pragma once
// Runs a scene event `delay` seconds of game time after its object is shown: how scene data
// reacts to a panel or image appearing (the result image calling TaskManager.Restart). Another
// runs at once each time the object is hidden (a used-up task object taking its hint away).
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneEvent.h"

class EnableEvent : public eng::Component {
  VOSTREL_COMPONENT(EnableEvent)

  float delay = 0;           // seconds of game time after the object is shown
  bool once = true;          // run only for the first showing
  eng::SceneEvent onShown;
  eng::SceneEvent onHidden;  // each time the object is hidden or this component disabled

  void OnEnable() override;
  void OnDisable() override;

 private:
  eng::Routine Run();
  bool ran_ = false;
};
