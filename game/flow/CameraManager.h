#pragma once
// The first-person camera of a gameplay scene and the way-points that carried tools follow on
// screen. One per scene; the last created is `instance`.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

class CameraManager : public eng::Component {
  VOSTREL_COMPONENT(CameraManager)

  static eng::Ref<CameraManager> instance;
  // The current scene's camera manager (empty when none is alive).
  static CameraManager* Instance() { return instance.Get(); }

  eng::Ref<eng::Camera> cam;         // carries the PhysicsPickup; held tools are parented to it
  eng::Ref<eng::Camera> overlayCam;  // a second camera; nothing reads it
  std::vector<eng::Ref<eng::Transform>> dustbinTweenTarget;  // markers under the camera
  std::vector<eng::Vector3> dustbinPath;  // the held dustbin's camera-space path
  eng::Ref<eng::Transform> paintBrusTarget;  // the paint roller's held position

  void Awake() override;
};
