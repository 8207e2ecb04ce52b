/*
 * Lets the player pick up the paint roller, carry it at the camera and throw it. A press goes
 * through PerformAction, which has the pickup take hold first, then makes the body kinematic and
 * runs PICK for the carry tween and the drop button. DROP stops the tween, gives the body back to
 * physics and leaves the throw to PhysicsPickup::DropItem.
 */
#include "game/interaction/PaintWall.h"
#include "platform/data/Registry.h"

#include "game/flow/CameraManager.h"
#include "game/flow/UIManager.h"
#include "game/interaction/ActionBtn.h"
#include "game/interaction/PhysicsPickup.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/Tween.h"

// False keeps ReposObject from steering the body and makes Picked_Item leave the roller a child of
// the camera.
void PaintWall::Start() { SetCanReposObject(false); }

void PaintWall::AssignListener() {
  UIManager* ui = UIManager::Instance();
  if (ActionBtn* b = ui ? ui->trashbinPickAndDropBtn.Get() : nullptr) {
    eng::Ref<PaintWall> self(this);
    b->Wire("PICK TRASH", [self] {
      if (PaintWall* p = self.Get()) p->PerformAction();
    });
  }
}

void PaintWall::PerformAction() {
  PhysicsPickup* pp = PhysicsPickup::Current();
  if (!pp) return;
  pp->Picked_Item();
  // Held at the camera, the roller is moved by its tween alone, as the dustbin is.
  if (eng::Rigidbody* body = pp->curBody.Get()) body->isKinematic = true;
  PICK();
}

void PaintWall::PICK() {
  Tween_Paint_Brush();
  isPaintBrusPicked = true;
  UIManager* ui = UIManager::Instance();
  if (ActionBtn* b = ui ? ui->trashbinPickAndDropBtn.Get() : nullptr) {
    eng::Ref<PaintWall> self(this);
    b->Wire("DROP TRASH", [self] {
      if (PaintWall* p = self.Get()) p->DROP();
    });
  }
}

void PaintWall::Tween_Paint_Brush() {
  CameraManager* cm = CameraManager::Instance();
  eng::Camera* cam = cm ? cm->cam.Get() : nullptr;
  if (!cam) return;
  // LocalMove works in the parent's space, so the roller has to be a child of the camera before
  // the tween starts.
  transform()->SetParent(cam->transform(), true);
  if (eng::Transform* target = cm->paintBrusTarget.Get())
    eng::Tween::LocalMove(transform(), target->localPosition(), 0.45f);
}

void PaintWall::DROP() {
  isPaintBrusPicked = false;
  // The carry tween works in camera space; a thrown roller must not be pulled back by it.
  eng::Tween::Kill(transform());
  // The body must stop being kinematic before DropItem runs, because a kinematic body does not
  // react to the throwing force.
  PhysicsPickup* pp = PhysicsPickup::Current();
  if (pp)
    if (eng::Rigidbody* body = pp->curBody.Get()) body->isKinematic = false;
  if (pp) pp->DropItem();
}

REGISTER_COMPONENT(PaintWall)
    .field("isPaintBrusPicked", &PaintWall::isPaintBrusPicked)
    .op("AssignListener", &PaintWall::AssignListener)
    .op("PICK", &PaintWall::PICK)
    .op("DROP", &PaintWall::DROP)
    .op("Tween_Paint_Brush", &PaintWall::Tween_Paint_Brush);
