#pragma once
// Sits on the main camera and, while a timeline's camera output is bound to it and a shot is
// live, drives the camera from the shot's viewpoint. When the shot ends the camera returns to
// the local pose and field of view it had before the first shot, so gameplay resumes as it was.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {

class GameObject;

class VirtualCameraBrain : public Component {
  VOSTREL_COMPONENT(VirtualCameraBrain)

  // The shot to look through from now on; nullptr ends the shot.
  void SetShot(GameObject* viewpoint);
  GameObject* shot() const { return shot_.Get(); }

  void LateUpdate() override;
  void OnDisable() override;

 private:
  void Apply();
  void Restore();
  Ref<GameObject> shot_;
  bool saved_ = false;
  Vector3 restPos_;
  Quaternion restRot_;
  float restFov_ = 60;
};

}  // namespace eng
