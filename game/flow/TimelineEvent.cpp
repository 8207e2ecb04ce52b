/*
 * Ties the cut-scene state to this object's active state through OnEnable and OnDisable. The flag
 * set on the TimelineManager lets its Update refresh the clock, and VolumeInOut fades the controls
 * and gameplay volume out and back. The bound events fire even without a manager, so scene logic
 * attached to them still runs.
 */
#include "game/flow/TimelineEvent.h"
#include "platform/data/Registry.h"

#include "game/flow/TimelineManager.h"
#include "platform/core/Log.h"

void TimelineEvent::OnEnable() {
  if (eng::GameObject* c = cameras.Get()) c->SetActive(true);
  TimelineManager* tm = TimelineManager::Instance();
  if (!tm) {
    eng::Log::Error("TimelineEvent: no TimelineManager in the scene");
    timelineStartEvent.Invoke();
    return;
  }
  if (eng::GameObject* p = tm->durationPanel.Get()) p->SetActive(true);
  tm->IsTimelinePlaying = true;
  timelineStartEvent.Invoke();
  tm->VolumeInOut(false);
}

void TimelineEvent::OnDisable() {
  TimelineManager* tm = TimelineManager::Instance();
  if (tm) {
    if (eng::GameObject* b = tm->displaySkipBtn.Get()) b->SetActive(false);
    if (eng::GameObject* p = tm->durationPanel.Get()) p->SetActive(false);
  }
  if (eng::GameObject* c = cameras.Get()) c->SetActive(false);
  // Cleared before the end event, so handlers bound to that event already see the cut-scene as
  // finished.
  if (tm) tm->IsTimelinePlaying = false;
  timelineEndEvent.Invoke();
  if (tm) tm->VolumeInOut(true);
}

REGISTER_COMPONENT(TimelineEvent)
    .field("cameras", &TimelineEvent::cameras)
    .field("timelineStartEvent", &TimelineEvent::timelineStartEvent)
    .field("timelineEndEvent", &TimelineEvent::timelineEndEvent);
