#pragma once
// The dustbin: picked up, it rides in front of the camera on its way-points; trash picked while
// it is held flies into it.
#include <vector>

#include "game/interaction/AssignEvents.h"
#include "game/interaction/IActions.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

class TrashBin : public eng::Component, public IActions, public AssignEvents {
  VOSTREL_COMPONENT(TrashBin)

  std::vector<eng::Ref<eng::Transform>> trashItemTarget;  // way-points trash flies through
  std::vector<eng::Vector3> trashItemPos;  // their world positions, refilled per trash item
  eng::Ref<eng::GameObject> trashParticles;

  bool CanReposObject() const override { return canReposObject_; }
  void SetCanReposObject(bool v) override { canReposObject_ = v; }
  // True while the player holds the dustbin.
  bool isTrashBinPicked() const { return isTrashBinPicked_; }
  void SetIsTrashBinPicked(bool v) { isTrashBinPicked_ = v; }

  void Start() override;
  // Looked at while nothing is held: second button "PICK TRASH".
  void AssignListener() override;
  // Carry pose, held flag, second button "DROP TRASH".
  void PICK() override;
  // A free physics body again, thrown forward.
  void DROP() override;
  // Brings the held dustbin along the camera's markers into its carry pose.
  void Tween_Dust_Bin();
  // Flies one trash item through the way-points into the dustbin.
  void Move_Trash_To_Target(eng::Transform* trashItem);

 private:
  void PerformAction();
  bool canReposObject_ = false;
  bool isTrashBinPicked_ = false;
};
