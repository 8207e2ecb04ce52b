#pragma once
// The pick ray and the physics carry, on the first-person camera. Each frame the ray decides
// which object is addressed and lets it rewire a context button; a held object is carried in
// front of the camera on each physics step and thrown forward on drop.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ray.h"
#include "platform/core/Routine.h"
#include "platform/data/LayerMask.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Outline.h"

namespace eng {
class Prefab;  // a template: the .cpp includes platform/data/Prefab.h
}

class PhysicsPickup : public eng::Component {
  VOSTREL_COMPONENT(PhysicsPickup)

  using RemoveWhenNotHitDelegate = std::function<void()>;
  // The layer of a held object (and of trash in flight).
  static constexpr int kHeldLayer = 7;

  float dist = 2.5f;                     // carry distance in front of the camera
  eng::Ref<eng::GameObject> curObject;   // the held object
  eng::Ref<eng::Rigidbody> curBody;      // the body last addressed, and the held body
  eng::LayerMask pickLayer;              // layers the pick ray can hit
  eng::LayerMask obstacleLayerMask;      // layers that block the pick ray
  float rayDistance = 5;                 // the pick ray's length
  eng::Ref<eng::Outline> currentOutline;  // the highlight last enabled by an addressed item
  eng::Prefab* textFloat = nullptr;      // the floating reward text
  std::vector<eng::RaycastHit> hitInfo = std::vector<eng::RaycastHit>(1);  // element 0 is used

  // The no-hit callback: one slot, the last registration wins, nothing clears it.
  static RemoveWhenNotHitDelegate RemoveWhenNotHitDelegateInstance;
  // Registers owner->RemoveWhenNotHit() as the no-hit callback; skipped once the owner is gone.
  template <class T>
  static void RegisterRemoveWhenNotHit(T* owner);

  // The held object's layer before the pick, restored at drop.
  int pickedObjectLayerIndex() const { return pickedObjectLayerIndex_; }
  void SetPickedObjectLayerIndex(int v) { pickedObjectLayerIndex_ = v; }

  // The pickup on the current scene's first-person camera (nullptr when there is none).
  static PhysicsPickup* Current();

  // Starts holding the body the pick ray last addressed.
  void Picked_Item();
  // Throws the held body forward and releases the hold one second of game time later.
  void DropItem();
  // Nothing addressed: hides the first button, and the second unless something is held.
  void ActionBtnActivation();
  // Spawns the floating reward text at the pick ray's hit point.
  void Generate_Effect();
  // Ends a hold without a throw or a release wait, when the held object was used up (carried
  // into a container and removed): layer and gravity back, no parent, drop button hidden.
  void ForgetHeldObject();

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

  // The ray of the last frame (for tools and tests).
  const eng::Ray& lastRay() const { return ray; }

 private:
  void Pick_Item();
  void ReposObject();
  eng::Routine DropDelayTask();
  // Whether the held body is carried by physics (true without an IActions component).
  bool Carried(const eng::Rigidbody* body) const;

  eng::Quaternion relRot;
  eng::Ray ray;
  int pickedObjectLayerIndex_ = 0;
};

template <class T>
void PhysicsPickup::RegisterRemoveWhenNotHit(T* owner) {
  // A weak handle alone fits the callback's inline storage: registering every frame allocates
  // nothing, and a callback whose owner is gone does nothing.
  eng::Ref<T> r(owner);
  RemoveWhenNotHitDelegateInstance = [r] {
    if (T* o = r.Get()) o->RemoveWhenNotHit();
  };
}
