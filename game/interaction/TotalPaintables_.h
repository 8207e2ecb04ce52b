#pragma once
// The level's painted share over all paintable surfaces: sums their channel counters, reports
// the painted percentage and, at the goal, finishes the surfaces (colliders off, tool hidden,
// clean material on the surface being painted, On_Complete).
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneEvent.h"
#include "platform/paint/ChannelCounter.h"
#include "platform/render/Material.h"

class TotalPaintables_ : public eng::Component {
  VOSTREL_COMPONENT(TotalPaintables_)

  static eng::Ref<TotalPaintables_> instance;  // set at creation; nothing reads it

  std::vector<eng::Ref<eng::ChannelCounter>> counters;  // every paintable surface's counter
  std::shared_ptr<eng::Material> cleanedMat;           // a finished surface's material
  int totalCounter = 0;            // texels monitored by all counters, summed 1 s after start
  int totalPercentageToGain = 90;  // the painted percentage that finishes painting
  eng::SceneEvent On_Complete;
  float currentPaintVal = 0;       // painted percentage last computed, 0..100 in whole steps

  // Recomputes coverage (nothing until the totals are summed) and finishes at the goal.
  void Divider(eng::ChannelCounter* channelCounter);
  // Switches every surface's counter, paintable mesh and paintable texture on or off.
  void ScriptsStatus(bool status);
  void Init() {}
  // Whether the start routine has summed the counters' totals.
  bool totalsKnown() const { return totalsKnown_; }

  void Awake() override;
  void Start() override;

 private:
  eng::Routine CollectTotals();
  bool totalsKnown_ = false;
  bool reportedEmpty_ = false;
};
