/*
 * Carries the dustbin in front of the camera and flies trash into it. Picking makes the body
 * kinematic, parents it to the camera and tweens it along CameraManager's dustbinPath; dropping
 * frees the body and ends the tweens. Both the carry and the trash flight use that shared path:
 * Tween_Dust_Bin refreshes it from the markers, and Move_Trash_To_Target later settles the bin at
 * its point 1.
 */
#include "game/interaction/TrashBin.h"

#include "platform/data/Registry.h"

#include "game/flow/CameraManager.h"
#include "game/interaction/ActionBtn.h"
#include "game/interaction/PhysicsPickup.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/Tween.h"

void TrashBin::Start() { SetCanReposObject(false); }

void TrashBin::AssignListener() {
  ActionBtn::WireIn(ActionBtn::Slot::Trashbin, "PICK TRASH", this, &TrashBin::PerformAction);
}

void TrashBin::PerformAction() {
  PhysicsPickup* pp = PhysicsPickup::Current();
  if (!pp) return;
  pp->Picked_Item();
  // Gravity and collisions would otherwise work against the tweens that move the transform.
  if (eng::Rigidbody* body = pp->curBody.Get()) body->isKinematic = true;
  PICK();
}

void TrashBin::PICK() {
  Tween_Dust_Bin();
  SetIsTrashBinPicked(true);
  ActionBtn::WireIn(ActionBtn::Slot::Trashbin, "DROP TRASH", this, &TrashBin::DROP);
}

void TrashBin::DROP() {
  PhysicsPickup* pp = PhysicsPickup::Current();
  // The body must be dynamic again before DropItem throws it, since a kinematic body ignores
  // forces.
  if (pp)
    if (eng::Rigidbody* body = pp->curBody.Get()) body->isKinematic = false;
  SetIsTrashBinPicked(false);
  // The carry and settle tweens move the dustbin in camera space; once it is a free body again
  // they would drag it to a camera-space point in the world.
  eng::Tween::Kill(transform());
  // The settle tween's completion is what normally hides the particles; with that tween killed
  // above, they are hidden here.
  if (eng::GameObject* p = trashParticles.Get()) p->SetActive(false);
  if (pp) pp->DropItem();
}

void TrashBin::Tween_Dust_Bin() {
  CameraManager* cm = CameraManager::Instance();
  eng::Camera* cam = cm ? cm->cam.Get() : nullptr;
  if (!cam) return;
  transform()->SetParent(cam->transform(), true);
  if (cm->dustbinPath.size() < 2 || cm->dustbinTweenTarget.size() < cm->dustbinPath.size()) {
    eng::Log::Error("TrashBin: CameraManager needs at least two dustbinPath points and as many "
                    "dustbinTweenTarget markers; the dustbin stays where it was picked");
    return;
  }
  // Refreshed at each pick so that moved markers take effect; an empty marker leaves the stored
  // point as it was. Local positions are used because the path runs in local space.
  for (size_t i = 0; i < cm->dustbinPath.size(); ++i)
    if (eng::Transform* m = cm->dustbinTweenTarget[i].Get()) cm->dustbinPath[i] = m->localPosition();
  eng::Tween::LocalPath(transform(), cm->dustbinPath, 0.45f, eng::PathType::CatmullRom, 10);
  eng::Tween::LocalRotate(transform(), cm->dustbinPath[1], 0.45f);
}

void TrashBin::Move_Trash_To_Target(eng::Transform* trashItem) {
  if (!trashItem) return;
  // The loop below indexes both lists by trashItemPos, so 3 positions with only 2 targets would
  // read past the end.
  if (trashItemTarget.size() < trashItemPos.size()) {
    eng::Log::Error("TrashBin: trashItemTarget is shorter than trashItemPos; the trash stays put");
    return;
  }
  // World positions are sampled for each item, since the way-points may have moved since the last
  // one.
  for (size_t i = 0; i < trashItemPos.size(); ++i)
    if (eng::Transform* m = trashItemTarget[i].Get()) trashItemPos[i] = m->position();

  // The callbacks run later, when the bin may be gone; the reference then yields null, where a
  // captured raw pointer would dangle.
  eng::Ref<TrashBin> self(this);
  eng::Tween::Path(trashItem, trashItemPos, 0.35f, eng::PathType::Linear, 10).OnComplete([self] {
    TrashBin* bin = self.Get();
    if (!bin) return;
    if (eng::GameObject* p = bin->trashParticles.Get()) p->SetActive(true);
    CameraManager* cm = CameraManager::Instance();
    if (eng::Camera* cam = cm ? cm->cam.Get() : nullptr)
      eng::Tween::ShakeRotation(cam->transform(), 0.24f, 10.0f, 3, 0.0f, true);
  });
  trashItem->gameObject()->layer = PhysicsPickup::kHeldLayer;
  // Without its rigid body the trash is moved by the path tween alone and not by physics.
  if (eng::Rigidbody* body = trashItem->GetComponent<eng::Rigidbody>()) eng::GameObject::Destroy(body);

  CameraManager* cm = CameraManager::Instance();
  if (!cm || cm->dustbinPath.size() < 2) return;
  eng::Vector3 rest = cm->dustbinPath[1];
  // The 0.5 s delay outlasts the 0.35 s flight, so the bin starts to settle about 0.15 s after the
  // trash lands. It ends at 0.95 s, which leaves the particles on for about 0.6 s.
  eng::Tween::LocalMove(transform(), rest, 0.45f).SetDelay(0.5f).OnComplete([self] {
    if (TrashBin* bin = self.Get())
      if (eng::GameObject* p = bin->trashParticles.Get()) p->SetActive(false);
  });
  eng::Tween::LocalRotate(transform(), rest, 0.45f).SetDelay(0.5f);
}

REGISTER_COMPONENT(TrashBin)
    .field("trashItemTarget", &TrashBin::trashItemTarget)
    .field("trashItemPos", &TrashBin::trashItemPos)
    .field("trashParticles", &TrashBin::trashParticles)
    .property("isTrashBinPicked", &TrashBin::SetIsTrashBinPicked)
    .op("AssignListener", &TrashBin::AssignListener)
    .op("PICK", &TrashBin::PICK)
    .op("DROP", &TrashBin::DROP)
    .op("Tween_Dust_Bin", &TrashBin::Tween_Dust_Bin)
    .op("Move_Trash_To_Target", &TrashBin::Move_Trash_To_Target);
