#pragma once
// A paintable surface: looked at, the second button starts and stops painting; while painting,
// the tool model follows the point looked at and the level's coverage is recomputed and reported.
#include <memory>

#include "game/interaction/AssignEvents.h"
#include "game/interaction/IActions.h"
#include "game/interaction/TaskMainEnum.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/paint/ChannelCounter.h"
#include "platform/render/Material.h"

class TotalPaintables_;

class PaintTrigger : public eng::Component, public AssignEvents, public IActions {
  VOSTREL_COMPONENT(PaintTrigger)

  TaskMainEnum taskMainEnum = TaskMainEnum::PAINTING;
  eng::Ref<eng::ChannelCounter> channelCounter;  // held in the data; the own object's is used
  eng::Ref<eng::Transform> mesh;                 // the painting tool model
  std::shared_ptr<eng::Material> cleanedMat;     // held in the data
  eng::Vector3 meshRotationOffset;
  bool isPainting = false;
  eng::Ref<TotalPaintables_> totalPaintables_;

  bool CanReposObject() const override { return canReposObject_; }
  void SetCanReposObject(bool v) override { canReposObject_ = v; }

  void Start() override;
  // "Start Paint" while idle; while painting, the tool follows the view and coverage is reported.
  void AssignListener() override;
  // Starts painting: "Stop Paint" on the second button, the tool model shown.
  void PICK() override;
  // Stops painting: tool hidden, the second button's listeners removed.
  void DROP() override;
  // Calls DROP (reachable from scene data only).
  void RemoveWhenNotHit();
  void AutoDrop() {}

 private:
  void PerformAction();
  void WireStop();
  bool canReposObject_ = false;
};
