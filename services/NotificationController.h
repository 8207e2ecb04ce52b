#pragma once
// Starts the local notifications package: its manager object from a template, then an
// initialise that cancels anything pending.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/data/Prefab.h"
#include "platform/data/Registry.h"  // transitional: the registering .cpp includes it

class NotificationController : public eng::Component {
  VOSTREL_COMPONENT(NotificationController)

  static eng::Ref<NotificationController> instance;
  static NotificationController* Instance() { return instance.Get(); }

  eng::Prefab* NotificationsPrefab = nullptr;  // the package's manager

  void Awake() override;
  void Start() override;
};
