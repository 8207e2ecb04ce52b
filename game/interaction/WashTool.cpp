/*
 * Moves the washer between lying in the scene and being carried, with held_ as the record of which
 * applies. A press on the button only starts the gauge; Update later sees that the washer has
 * become the current object and calls PICK, which fixes it to the camera, enables the brush and
 * turns the button into DROP. DROP clears the flag, stops the brush and tells PhysicsPickup to let
 * go.
 */
#include "game/interaction/WashTool.h"
#include "platform/data/Registry.h"

#include "game/flow/CameraManager.h"
#include "game/flow/UIManager.h"
#include "game/interaction/ActionBtn.h"
#include "game/interaction/Filler.h"
#include "game/interaction/PhysicsPickup.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/Tween.h"

void WashTool::Start() {
  if (eng::PaintBrush* b = brush.Get()) b->SetEnabled(false);
}

void WashTool::AssignListener() {
  UIManager* ui = UIManager::Instance();
  if (ActionBtn* b = ui ? ui->trashbinPickAndDropBtn.Get() : nullptr) {
    // The handler holds a Ref, not a plain pointer, and does nothing once Get returns null.
    eng::Ref<WashTool> self(this);
    b->Wire("PICK", [self] {
      if (WashTool* w = self.Get()) w->PerformAction();
    });
  }
}

void WashTool::PerformAction() {
  Filler* f = filler.Get();
  if (!f) {
    // No gauge in the scene: hand the washer over at once.
    if (PhysicsPickup* pp = PhysicsPickup::Current()) pp->Picked_Item();
    return;
  }
  if (f->gameObject()->activeSelf()) return;  // filling already
  // The gauge gets the washer's position before it becomes active.
  f->AssignFillerData(transform()->position());
  f->gameObject()->SetActive(true);
  if (UIManager* ui = UIManager::Instance())
    if (ActionBtn* b = ui->trashbinPickAndDropBtn.Get()) b->Hide();
}

void WashTool::Update() {
  // The gauge's hand-over makes this the held object; the washer then takes its carry pose.
  PhysicsPickup* pp = PhysicsPickup::Current();
  bool heldNow = pp && pp->curObject.Get() == gameObject();
  // Acts only on the change to held: PICK sets held_, so later frames do not restart the tweens.
  if (heldNow && !held_) PICK();
}

void WashTool::PICK() {
  held_ = true;
  PhysicsPickup* pp = PhysicsPickup::Current();
  if (auto* body = GetComponent<eng::Rigidbody>()) body->isKinematic = true;
  CameraManager* cm = CameraManager::Instance();
  eng::Camera* cam = cm ? cm->cam.Get() : nullptr;
  if (cam) {
    // Parent first: the tweens below use local coordinates, which are then relative to the camera.
    transform()->SetParent(cam->transform(), true);
    // cm cannot be null here, since cam was read through it.
    eng::Transform* target = holdPoint.Get() ? holdPoint.Get() : cm->paintBrusTarget.Get();
    if (target) {
      eng::Tween::LocalMove(transform(), target->localPosition(), 0.45f);
      eng::Tween::LocalRotateQuaternion(transform(), target->localRotation(), 0.45f);
    } else {
      eng::Tween::LocalMove(transform(), holdPosition, 0.45f);
      eng::Tween::LocalRotateQuaternion(transform(), eng::Quaternion::identity(), 0.45f);
    }
  }
  if (eng::PaintBrush* b = brush.Get()) b->SetEnabled(true);
  UIManager* ui = UIManager::Instance();
  if (ActionBtn* b = ui ? ui->trashbinPickAndDropBtn.Get() : nullptr) {
    eng::Ref<WashTool> self(this);
    b->Wire("DROP", [self] {
      if (WashTool* w = self.Get()) w->DROP();
    });
  }
  (void)pp;
}

void WashTool::DROP() {
  // A call while not held must not make PhysicsPickup drop some other object.
  if (!held_) return;
  held_ = false;
  if (eng::PaintBrush* b = brush.Get()) {
    b->SetPainting(false);
    b->SetEnabled(false);
  }
  // A drop within the 0.45 s carry move would otherwise leave the tween steering the released
  // body.
  eng::Tween::Kill(transform());
  if (auto* body = GetComponent<eng::Rigidbody>()) body->isKinematic = false;
  if (PhysicsPickup* pp = PhysicsPickup::Current()) pp->DropItem();
}

REGISTER_COMPONENT(WashTool)
    .field("filler", &WashTool::filler)
    .field("brush", &WashTool::brush)
    .field("holdPoint", &WashTool::holdPoint)
    .field("holdPosition", &WashTool::holdPosition)
    .op("AssignListener", &WashTool::AssignListener)
    .op("PICK", &WashTool::PICK)
    .op("DROP", &WashTool::DROP);
