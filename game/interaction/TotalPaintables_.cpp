/*
 * Measures how much of the level's paintable area is painted and finishes the surfaces at the
 * goal. The start routine sums the counters' totals once and then lets Divider work. Divider is
 * handed one surface's counter but adds up all of them; what it sums is the part still unpainted,
 * so coverage is 100 minus that share.
 */
#include "game/interaction/TotalPaintables_.h"
#include "platform/data/Registry.h"

#include "game/interaction/PaintTrigger.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/paint/PaintMath.h"
#include "platform/paint/PaintableMesh.h"
#include "platform/paint/PaintableTexture.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"

eng::Ref<TotalPaintables_> TotalPaintables_::instance;

void TotalPaintables_::Awake() { instance = this; }

void TotalPaintables_::Start() { StartRoutine(CollectTotals()); }

eng::Routine TotalPaintables_::CollectTotals() {
  co_await eng::WaitForSeconds(1);
  // Totals are read this one time, so a counter that gets its total after the wait is left out of
  // the sum.
  for (auto& c : counters)
    if (eng::ChannelCounter* k = c.Get()) totalCounter += k->total;
  // Set even when the sum is 0, so Divider can tell "not summed yet" from "nothing to paint".
  totalsKnown_ = true;
}

void TotalPaintables_::Divider(eng::ChannelCounter* channelCounter) {
  // Before the totals are summed a division by 0 would read as all painted and finish the
  // surfaces at once; coverage waits for them instead.
  if (!totalsKnown_) return;
  if (totalCounter <= 0) {
    if (!reportedEmpty_)
      eng::Log::Error("TotalPaintables_ on " + gameObject()->name +
                      ": the counters monitor no texels; painting is never finished");
    reportedEmpty_ = true;
    return;
  }
  long long a = eng::PaintMath::SumCountA(counters);
  // With 200 of 2000 texels remaining the ratio is 0.1, so 10 percent remains and currentPaintVal
  // is 90. That meets the default goal of 90, as only a lower value returns below.
  float remaining = eng::PaintMath::RatioToPercentage(
      eng::PaintMath::SafeDivide(static_cast<float>(a), static_cast<float>(totalCounter)), 0);
  currentPaintVal = 100 - remaining;
  if (currentPaintVal < static_cast<float>(totalPercentageToGain)) return;

  eng::Log::Info("in");
  // Colliders go off on every counted surface, while the hidden mesh and the clean material below
  // concern only the surface passed in.
  for (auto& c : counters)
    if (eng::ChannelCounter* k = c.Get())
      if (auto* col = k->GetComponent<eng::Collider>()) col->SetEnabled(false);
  eng::GameObject* surface = channelCounter ? channelCounter->gameObject() : nullptr;
  if (surface)
    if (auto* pt = surface->GetComponent<PaintTrigger>())
      if (eng::Transform* m = pt->mesh.Get()) m->gameObject()->SetActive(false);
  // Runs even when no surface was passed, and before the material changes, so listeners still find
  // the old material on the surface.
  On_Complete.Invoke();
  if (surface)
    if (auto* r = surface->GetComponent<eng::MeshRenderer>()) r->SetMaterial(cleanedMat);
}

// Leaves colliders and the summed totals alone, so coverage can go on from the same totals when
// the surfaces are switched on again.
void TotalPaintables_::ScriptsStatus(bool status) {
  for (auto& c : counters) {
    eng::ChannelCounter* k = c.Get();
    if (!k) continue;
    k->SetEnabled(status);
    if (auto* m = k->GetComponent<eng::PaintableMesh>()) m->SetEnabled(status);
    if (auto* t = k->GetComponent<eng::PaintableTexture>()) t->SetEnabled(status);
  }
}

REGISTER_COMPONENT(TotalPaintables_)
    .field("counters", &TotalPaintables_::counters)
    .field("cleanedMat", &TotalPaintables_::cleanedMat)
    .field("totalCounter", &TotalPaintables_::totalCounter)
    .field("totalPercentageToGain", &TotalPaintables_::totalPercentageToGain)
    .field("On_Complete", &TotalPaintables_::On_Complete)
    .field("currentPaintVal", &TotalPaintables_::currentPaintVal)
    .op("Divider", &TotalPaintables_::Divider)
    .op("ScriptsStatus", &TotalPaintables_::ScriptsStatus)
    .op("Init", &TotalPaintables_::Init);
