#include "platform/timeline/VirtualCameraBrain.h"
#include "platform/data/Registry.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/timeline/VirtualCamera.h"

namespace eng {

void VirtualCameraBrain::SetShot(GameObject* viewpoint) {
  if (viewpoint && !saved_) {
    // The rest pose is local: the camera rides the player rig, which may move meanwhile.
    restPos_ = transform()->localPosition();
    restRot_ = transform()->localRotation();
    if (Camera* cam = GetComponent<Camera>()) restFov_ = cam->fieldOfView;
    saved_ = true;
  }
  shot_ = viewpoint;
  if (viewpoint) Apply();
  else Restore();
}

void VirtualCameraBrain::Apply() {
  GameObject* v = shot_.Get();
  if (!v) return;
  transform()->SetPositionAndRotation(v->transform()->position(), v->transform()->rotation());
  Camera* cam = GetComponent<Camera>();
  VirtualCamera* vc = v->GetComponent<VirtualCamera>();
  if (cam && vc) cam->fieldOfView = vc->fieldOfView;
}

void VirtualCameraBrain::Restore() {
  if (!saved_) return;
  transform()->SetLocalPosition(restPos_);
  transform()->SetLocalRotation(restRot_);
  if (Camera* cam = GetComponent<Camera>()) cam->fieldOfView = restFov_;
  saved_ = false;
}

// Late, so the shot wins over whatever moved the camera during Update (the look controls).
void VirtualCameraBrain::LateUpdate() {
  if (shot_) Apply();
}

void VirtualCameraBrain::OnDisable() { SetShot(nullptr); }

REGISTER_COMPONENT(VirtualCameraBrain);

}  // namespace eng
