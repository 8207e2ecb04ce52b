#pragma once
// Scene events at the lifecycle's moments: creation, each enable, each disable, and start.
#include "platform/core/Component.h"
#include "platform/core/SceneEvent.h"

class EventTriggers : public eng::Component {
  VOSTREL_COMPONENT(EventTriggers)

  eng::SceneEvent OnAwakeEvent;
  eng::SceneEvent OnEnableEvent;
  eng::SceneEvent OnDisableEvent;
  eng::SceneEvent OnStartEvent;

  void Awake() override { OnAwakeEvent.Invoke(); }
  void OnEnable() override { OnEnableEvent.Invoke(); }
  void OnDisable() override { OnDisableEvent.Invoke(); }
  void Start() override { OnStartEvent.Invoke(); }
};
