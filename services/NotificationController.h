#pragma once
// Starts the local notifications package: its manager object from a template, then an
// initialise that cancels anything pending.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace eng {
class Prefab;  // a template: the .cpp includes platform/data/Prefab.h
}

class NotificationController : public eng::Component {
  VOSTREL_COMPONENT(NotificationController)

  static eng::Ref<NotificationController> instance;
  static NotificationController* Instance() { return instance.Get(); }

  eng::Prefab* NotificationsPrefab = nullptr;  // the package's manager

  void Awake() override;
  void Start() override;
};
