/*
 * Showing the gauge starts a move and a fill side by side; the end of the fill triggers the
 * pick-up and hides the gauge, which in turn runs the reset through OnDisable.
 */
#include "game/interaction/Filler.h"
#include "platform/data/Registry.h"

#include "game/flow/CameraManager.h"
#include "game/interaction/PhysicsPickup.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"

void Filler::FillerTarget() {
  CameraManager* cm = CameraManager::Instance();
  // Without a camera the gauge stays where it is but still fills and picks up.
  if (eng::Camera* cam = cm ? cm->cam.Get() : nullptr) {
    eng::Vector3 s = cam->WorldToScreenPoint(targetPos);
    eng::Tween::Move(transform(), {s.x + fillerOffset.x, s.y + fillerOffset.y, 0}, 0.25f);
  }
  eng::Image* img = filler.Get();
  if (!img) return;
  eng::Ref<Filler> self(this);
  // The duration is fixed, so a gauge starting at 0.5 also takes the full second.
  eng::Tween::To(img, [img] { return img->fillAmount; }, [img](float v) { img->fillAmount = v; }, 1.0f, 1.0f)
      .SetEase(eng::Ease::Linear)
      .OnComplete([self] {
        // The pick-up does not depend on the gauge, so it runs even if the Filler is gone by then.
        if (PhysicsPickup* pp = PhysicsPickup::Current()) pp->Picked_Item();
        if (Filler* f = self.Get()) f->gameObject()->SetActive(false);
      });
}

void Filler::Reset_Filler() {
  if (eng::Image* img = filler.Get()) img->fillAmount = 0;
  eng::Tween::KillAll();
}

void Filler::AssignFillerData(eng::Vector3 p) { targetPos = p; }

REGISTER_COMPONENT(Filler)
    .field("filler", &Filler::filler)
    .field("fillerOffset", &Filler::fillerOffset)
    .field("targetPos", &Filler::targetPos)
    .op("FillerTarget", &Filler::FillerTarget)
    .op("Reset_Filler", &Filler::Reset_Filler)
    .op("AssignFillerData", &Filler::AssignFillerData);
