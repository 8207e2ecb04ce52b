/*
 * PlayTimeline prepares a director and starts it, then records this controller in the
 * TimelineManager, whose clock and skip read the director through it. PlayerSet runs first, so the
 * camera outputs are bound before playback begins. Without a manager the cut-scene still plays,
 * but no skip button is set and nothing is recorded.
 */
#include "game/flow/TimelineController.h"
#include "platform/data/Registry.h"

#include "game/flow/CameraManager.h"
#include "game/flow/TimelineManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/timeline/PlayableDirector.h"
#include "platform/timeline/VirtualCameraBrain.h"

void TimelineController::PlayerSet() {
  eng::PlayableDirector* d = director.Get();
  if (!d) return;
  CameraManager* cm = CameraManager::Instance();
  eng::Camera* cam = cm ? cm->cam.Get() : nullptr;
  eng::VirtualCameraBrain* brain = cam ? cam->GetComponent<eng::VirtualCameraBrain>() : nullptr;
  // Covers a missing camera manager, camera or brain alike. Only the binding is abandoned:
  // PlayTimeline carries on and plays the director.
  if (!brain) {
    eng::Log::Error("TimelineController: the main camera has no virtual-camera brain");
    return;
  }
  for (const eng::PlayableBinding& out : d->outputs())
    if (out.streamName == "Camera") d->SetGenericBinding(out, brain);
}

void TimelineController::PlayTimeline() {
  PlayerSet();
  TimelineManager* tm = TimelineManager::Instance();
  if (tm)
    if (eng::GameObject* b = tm->displaySkipBtn.Get()) b->SetActive(showSkipBtn);
  if (eng::PlayableDirector* d = director.Get()) {
    // Rewinding first makes a repeated call start from the beginning, even after a skip moved the
    // time near the end.
    d->time = 0;
    d->Play();
  }
  if (tm) tm->currentTimelineController = this;
}

REGISTER_COMPONENT(TimelineController)
    .field("director", &TimelineController::director)
    .field("isEndTimeline", &TimelineController::isEndTimeline)
    .field("showSkipBtn", &TimelineController::showSkipBtn)
    .op("PlayTimeline", &TimelineController::PlayTimeline)
    .op("PlayerSet", &TimelineController::PlayerSet);
