/*
 * Casts a ray from the camera each frame, lets the object it meets wire a button, and runs the
 * hold from pick to drop. Pick_Item keeps the addressed body in curBody; a button press then runs
 * Picked_Item, which records its object in curObject and raises GameManager's isPicked. While that
 * flag is up the ray leaves curBody alone and addresses only IAUTO_DROP objects. FixedUpdate
 * steers the held body until DropItem throws it or ForgetHeldObject lets it go.
 */
#include "game/interaction/PhysicsPickup.h"
#include "platform/data/Prefab.h"

#include "platform/data/Registry.h"

#include <string>

#include "game/flow/CameraManager.h"
#include "game/flow/FloatingText.h"
#include "game/flow/GameManager.h"
#include "game/interaction/ActionBtn.h"
#include "game/interaction/AssignEvents.h"
#include "game/interaction/IAUTO_DROP.h"
#include "game/interaction/IActions.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

PhysicsPickup::RemoveWhenNotHitDelegate PhysicsPickup::RemoveWhenNotHitDelegateInstance;

namespace {

// A missing manager or camera both come out as nullptr, so callers have one pointer to test.
eng::Transform* CamTransform() {
  CameraManager* cm = CameraManager::Instance();
  eng::Camera* cam = cm ? cm->cam.Get() : nullptr;
  return cam ? cam->transform() : nullptr;
}

}  // namespace

PhysicsPickup* PhysicsPickup::Current() {
  CameraManager* cm = CameraManager::Instance();
  eng::Camera* cam = cm ? cm->cam.Get() : nullptr;
  return cam ? cam->GetComponent<PhysicsPickup>() : nullptr;
}

void PhysicsPickup::Awake() {
  // Pick_Item hands this buffer to the cast with room for one hit, so it must not be empty.
  if (hitInfo.empty()) {
    eng::Log::Error("PhysicsPickup: hitInfo must hold at least one element; using one");
    hitInfo.resize(1);
  }
}

void PhysicsPickup::Update() {
  // A held object that was used up while carried (deactivated or destroyed by a container)
  // must not stay held: nothing else would ever end that hold.
  if (curObject.Get() ? !curObject->activeInHierarchy() : false) ForgetHeldObject();
  Pick_Item();
}

void PhysicsPickup::FixedUpdate() {
  // curObject is the sign of a hold; curBody would not do, since merely looking at a body sets it.
  if (curObject) ReposObject();
}

// [SECTION] pick ray

void PhysicsPickup::Pick_Item() {
  eng::Transform* camT = CamTransform();
  if (!camT || hitInfo.empty()) return;
  ray = eng::Ray(camT->position(), camT->forward());
  // The pick cast and the obstacle test up to hit 0, in one cast when the masks are apart.
  bool blocked = false;
  int hits = eng::Physics::RaycastNonAllocBlocked(ray, hitInfo.data(), 1, rayDistance, pickLayer.value,
                                                  obstacleLayerMask.value, blocked);
  if (hits <= 0) {
    ActionBtnActivation();
    if (RemoveWhenNotHitDelegateInstance) RemoveWhenNotHitDelegateInstance();
    return;
  }
  // An obstacle lies in front of the hit: nothing is addressed, and the buttons stay as an earlier
  // frame left them because the no-hit branch is not run either.
  if (blocked) return;
  const eng::RaycastHit& hit = hitInfo[0];

  eng::Rigidbody* body = hit.rigidbody.Get();
  eng::Collider* col = hit.collider.Get();
  // Falling back to the collider lets an IAUTO_DROP object without a rigidbody be addressed; other
  // objects need a body.
  eng::GameObject* hitObject = body ? body->gameObject() : (col ? col->gameObject() : nullptr);
  eng::GameObject* target = nullptr;
  if (hitObject && hitObject->GetComponent<IAUTO_DROP>()) {
    target = hitObject;
  } else {
    GameManager* gm = GameManager::Instance();
    // Protects the held body from being replaced by whatever is looked at. After DropItem the flag
    // stays up for one more second, so ordinary objects are not addressed during that time either.
    if (gm && gm->isPicked) return;
    curBody = body;
    target = body ? body->gameObject() : nullptr;
  }
  if (!target) return;
  if (AssignEvents* ev = target->GetComponent<AssignEvents>()) ev->AssignListener();
}

void PhysicsPickup::ActionBtnActivation() {
  GameManager* gm = GameManager::Instance();
  // During a hold the second button can carry the drop action, so it has to survive frames in
  // which the ray meets nothing.
  if (!(gm && gm->isPicked)) ActionBtn::HideIn(ActionBtn::Slot::Trashbin);
  ActionBtn::HideIn(ActionBtn::Slot::Item);
}

// [SECTION] holding

bool PhysicsPickup::Carried(const eng::Rigidbody* body) const {
  IActions* act = body ? body->GetComponent<IActions>() : nullptr;
  return act ? act->CanReposObject() : true;
}

void PhysicsPickup::Picked_Item() {
  eng::Rigidbody* body = curBody.Get();
  eng::Transform* camT = CamTransform();
  if (!body || !camT) {
    // A press can outlive its target (the ray left it for a surface without a body).
    eng::Log::Warning("PhysicsPickup: nothing addressed to pick up");
    return;
  }
  if (GameManager* gm = GameManager::Instance()) gm->isPicked = true;
  body->useGravity = false;
  eng::GameObject* obj = body->gameObject();
  curObject = obj;
  // Being a child of the camera, if only for a moment, makes localRotation the rotation relative
  // to the view. ReposObject multiplies it back onto the camera's rotation, so the object keeps
  // the side it showed when picked.
  obj->transform()->SetParent(camT, true);
  relRot = obj->transform()->localRotation();
  // Must be read before the held layer is written: an object on layer 9 stores 9, is held on layer
  // 7 and returns to 9 at the drop.
  pickedObjectLayerIndex_ = obj->layer;
  obj->layer = kHeldLayer;
  // A physics-carried body leaves the camera again because ReposObject moves it by velocity; one
  // that animates itself stays a child and follows the view.
  if (Carried(body)) obj->transform()->SetParent(nullptr, true);
  // Objects with AssignEvents are left to wire their own drop button; the plain one below serves
  // the rest.
  if (obj->GetComponent<AssignEvents>()) return;
  ActionBtn::WireIn(ActionBtn::Slot::Item, "DROP", this, &PhysicsPickup::DropItem);
}

void PhysicsPickup::ReposObject() {
  eng::Rigidbody* body = curBody.Get();
  eng::Transform* camT = CamTransform();
  if (!body || !camT || !Carried(body)) return;
  eng::Vector3 target = camT->position() + camT->forward() * dist;
  // Speed is ten times the gap: a body 0.5 units from the carry point gets speed 5 and slows down
  // as it closes in.
  body->SetVelocity((target - body->position()) * 10.0f);
  body->SetRotation(camT->rotation() * relRot);
  // Clears spin picked up from collisions, which would turn the body away from the rotation just
  // set.
  body->SetAngularVelocity({});
}

void PhysicsPickup::DropItem() {
  eng::Transform* camT = CamTransform();
  if (eng::Rigidbody* body = curBody.Get()) {
    body->gameObject()->layer = pickedObjectLayerIndex_;
    // ForceMode::Force takes mass into account, so a body twice as heavy gains half the speed from
    // the throw.
    if (camT) body->AddForce(camT->forward() * 200.0f, eng::ForceMode::Force);
    body->useGravity = true;
  }
  if (eng::GameObject* obj = curObject.Get()) obj->transform()->SetParent(nullptr, true);
  // Both handles are cleared at once so that FixedUpdate stops steering the thrown body; only
  // isPicked waits for the routine.
  curBody = nullptr;
  curObject = nullptr;
  ActionBtn::HideIn(ActionBtn::Slot::Item);
  ActionBtn::HideIn(ActionBtn::Slot::Trashbin);
  StartRoutine(DropDelayTask());
}

eng::Routine PhysicsPickup::DropDelayTask() {
  co_await eng::WaitForSeconds(1.0f);
  if (GameManager* gm = GameManager::Instance()) gm->isPicked = false;
}

void PhysicsPickup::ForgetHeldObject() {
  // The body may have been destroyed along with its object, so each handle is tested by itself.
  if (eng::Rigidbody* body = curBody.Get()) {
    body->gameObject()->layer = pickedObjectLayerIndex_;
    body->useGravity = true;
  }
  if (eng::GameObject* obj = curObject.Get()) obj->transform()->SetParent(nullptr, true);
  curBody = nullptr;
  curObject = nullptr;
  ActionBtn::HideIn(ActionBtn::Slot::Trashbin);
}

// [SECTION] reward text

void PhysicsPickup::Generate_Effect() {
  if (!textFloat || hitInfo.empty()) return;
  eng::GameObject* copy = eng::Instantiate(textFloat, hitInfo[0].point, eng::Quaternion::identity());
  if (!copy) return;
  // Scheduled before the text is looked up, so the copy goes after five seconds even without a
  // FloatingText.
  eng::GameObject::Destroy(copy, 5.0f);
  if (FloatingText* ft = copy->GetComponentInChildren<FloatingText>())
    ft->SetText("+" + std::to_string(eng::Random::Range(5, 100)));
}

REGISTER_COMPONENT(PhysicsPickup)
    .field("dist", &PhysicsPickup::dist)
    .field("curObject", &PhysicsPickup::curObject)
    .field("curBody", &PhysicsPickup::curBody)
    .field("pickLayer", &PhysicsPickup::pickLayer)
    .field("obstacleLayerMask", &PhysicsPickup::obstacleLayerMask)
    .property("pickedObjectLayerIndex", &PhysicsPickup::SetPickedObjectLayerIndex)
    .field("rayDistance", &PhysicsPickup::rayDistance)
    .field("currentOutline", &PhysicsPickup::currentOutline)
    .field("textFloat", &PhysicsPickup::textFloat)
    .field("hitInfo",
           [](PhysicsPickup& self, const eng::data::JsonView& j) {
             // Scene data may only size the buffer: {"hitInfo": 1}.
             int64_t n = eng::data::ReadInteger(j, 1, 64);
             self.hitInfo.resize(static_cast<size_t>(n));
           })
    .op("Picked_Item", &PhysicsPickup::Picked_Item)
    .op("DropItem", &PhysicsPickup::DropItem)
    .op("ActionBtnActivation", &PhysicsPickup::ActionBtnActivation)
    .op("Generate_Effect", &PhysicsPickup::Generate_Effect);
