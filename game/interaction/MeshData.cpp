/*
 * Finishes a washable surface once the dirt reported by its counters has fallen to the threshold.
 * After a one-second start delay, Update compares the remaining percentage each frame and runs the
 * finishing steps the first time it is low enough. Skip_WashAble reaches the same completed flag
 * by a shorter path, and both test that flag first, so the completion event is not raised a second
 * time.
 */
#include "game/interaction/MeshData.h"
#include "platform/data/Registry.h"

#include "game/flow/DataManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/paint/PaintMath.h"
#include "platform/render/MeshRenderer.h"

void MeshData::Awake() { SetCanShowSkip(true); }

void MeshData::Start() {
  // Kept apart because ThisTaskAvailableToPerform(false) overwrites layerIndex with 27.
  defaultIndex = layerIndex;
  StartRoutine(StartDelay());
}

eng::Routine MeshData::StartDelay() {
  // Until this second is over Update returns at once, so an early counter reading cannot finish
  // the surface.
  co_await eng::WaitForSeconds(1);
  isTaskStarted_ = true;
}

float MeshData::RemainingPercentage() const {
  const eng::ChannelCounter* ref = channelCounter.Get();
  if (!ref || ref->total <= 0) return 100;
  // With a summed A count of 80 and a reference total of 1000 the ratio is 0.08, so 8 percent
  // remains, which passes the default threshold of 10.
  return eng::PaintMath::RatioToPercentage(eng::PaintMath::SafeDivide(
      static_cast<float>(eng::PaintMath::SumCountA(channelCounters)), static_cast<float>(ref->total)));
}

void MeshData::Update() {
  if (!isTaskStarted_ || isTaskCompleted) return;
  const eng::ChannelCounter* ref = channelCounter.Get();
  if (!ref || ref->total <= 0) {
    // Nothing monitored would divide to 0% dirt and finish a surface nobody washed.
    if (!reportedEmpty_)
      eng::Log::Error("MeshData on " + gameObject()->name + ": channelCounter monitors no texels; the surface "
                      "cannot be finished by washing");
    reportedEmpty_ = true;
    return;
  }
  if (RemainingPercentage() > static_cast<float>(completionPercentage)) return;
  // Set before the event, so a listener that calls Skip_WashAble returns at once.
  isTaskCompleted = true;
  gameObject()->layer = kFinishedLayer;
  SetCanShowSkip(false);
  taskCompletedEvent.Invoke();
  if (DataManager* dm = DataManager::Instance()) dm->SaveAndLoad();
  ChangeMaterial();
}

void MeshData::ChangeMaterial() {
  auto* r = GetComponent<eng::MeshRenderer>();
  if (!r) return;
  // The copy keeps the slot count, and the renderer gets the whole new list in one assignment.
  auto list = r->materials;
  for (auto& m : list) m = cleanedMaterial;
  r->materials = list;
}

void MeshData::Skip_WashAble() {
  if (isTaskCompleted) return;
  SetCanShowSkip(false);
  isTaskCompleted = true;
  taskCompletedEvent.Invoke();
}

void MeshData::ThisTaskAvailableToPerform(bool status) {
  if (status) {
    // isTaskCompleted is left alone: a finished surface gets its layer back but is not tested
    // again.
    gameObject()->layer = defaultIndex;
  } else {
    layerIndex = kFinishedLayer;
    gameObject()->layer = kFinishedLayer;
  }
}

REGISTER_COMPONENT(MeshData)
    .field("completionPercentage", &MeshData::completionPercentage)
    .field("taskCompletedEvent", &MeshData::taskCompletedEvent)
    .field("channelCounters", &MeshData::channelCounters)
    .field("channelCounter", &MeshData::channelCounter)
    .field("isTaskCompleted", &MeshData::isTaskCompleted)
    .field("isTaskSkipped", &MeshData::isTaskSkipped)
    .field("cleanedMaterial", &MeshData::cleanedMaterial)
    .field("layerIndex", &MeshData::layerIndex)
    .field("defaultIndex", &MeshData::defaultIndex)
    .property("CanShowSkip", &MeshData::SetCanShowSkip)
    .op("Skip_WashAble", &MeshData::Skip_WashAble)
    .op("ThisTaskAvailableToPerform", &MeshData::ThisTaskAvailableToPerform)
    .op("ChangeMaterial", &MeshData::ChangeMaterial);
