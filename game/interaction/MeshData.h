#pragma once
// A washable surface: once the dirt left on it (its counters' channel-A share) falls to the
// threshold, it is finished: layer 27, its event, a save, and the clean material everywhere.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneEvent.h"
#include "platform/paint/ChannelCounter.h"
#include "platform/render/Material.h"

class MeshData : public eng::Component {
  VOSTREL_COMPONENT(MeshData)

  // The layer of surfaces that cannot be washed any more.
  static constexpr int kFinishedLayer = 27;

  int completionPercentage = 10;  // finished when the remaining dirt, in whole percent, is at most this
  eng::SceneEvent taskCompletedEvent;
  std::vector<eng::Ref<eng::ChannelCounter>> channelCounters;  // the dirt that remains
  eng::Ref<eng::ChannelCounter> channelCounter;                // whose total is the reference
  bool isTaskCompleted = false;
  bool isTaskSkipped = false;  // held in the data
  std::shared_ptr<eng::Material> cleanedMaterial;
  int layerIndex = 0;    // the working layer; 27 once made unavailable
  int defaultIndex = 0;  // the layer restored when made available again

  bool CanShowSkip() const { return canShowSkip_; }
  void SetCanShowSkip(bool v) { canShowSkip_ = v; }
  // Whether the first second is over and the threshold test runs.
  bool isTaskStarted() const { return isTaskStarted_; }
  // Remaining dirt in whole percent, as the test reads it (100 before the totals are known).
  float RemainingPercentage() const;

  // Finishes the surface unwashed: its event only (no save, no material, layer kept).
  void Skip_WashAble();
  // true: back to its own layer; false: layer 27.
  void ThisTaskAvailableToPerform(bool status);
  // Every material slot gets cleanedMaterial.
  void ChangeMaterial();

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  eng::Routine StartDelay();
  bool isTaskStarted_ = false;
  bool canShowSkip_ = false;
  bool reportedEmpty_ = false;
};
