#pragma once
// A cut-scene runs exactly while this object is on: switching it on shows the cameras and the
// clock and fades the gameplay out; switching it off undoes all of that.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneEvent.h"

class TimelineEvent : public eng::Component {
  VOSTREL_COMPONENT(TimelineEvent)

  eng::Ref<eng::GameObject> cameras;
  eng::SceneEvent timelineStartEvent;
  eng::SceneEvent timelineEndEvent;

  void OnEnable() override;
  void OnDisable() override;
};
