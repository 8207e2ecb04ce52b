/*
 * Serves the cut-scene that TimelineController records as current: Update writes its clock and
 * SkipTimeline moves its director's time. TimelineEvent raises and clears IsTimelinePlaying and
 * calls VolumeInOut at both ends. The director is reached through the controller on each use, so a
 * controller that is gone or has no director simply yields null.
 */
#include "game/flow/TimelineManager.h"
#include "platform/data/Registry.h"

#include <cmath>
#include <cstdio>

#include "game/flow/GameManager.h"
#include "game/flow/TimelineController.h"
#include "game/flow/UIManager.h"
#include "platform/core/Log.h"
#include "platform/render/Volume.h"
#include "platform/timeline/PlayableDirector.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

eng::Ref<TimelineManager> TimelineManager::instance;

void TimelineManager::Awake() { instance = this; }

// Both halves are floored to whole seconds, and minutes do not roll over into hours. A time of
// 75.9 with a duration of 3725 gives "01:15 / 62:05".
std::string TimelineManager::ClockText(double time, double duration) {
  auto part = [](double v, char* out, size_t n) {
    if (!(v >= 0)) v = 0;  // negative or NaN: a clock never runs backwards past zero
    long minutes = static_cast<long>(std::floor(v / 60));
    long seconds = static_cast<long>(std::floor(std::fmod(v, 60)));
    std::snprintf(out, n, "%02ld:%02ld", minutes, seconds);
  };
  char a[32], b[32];
  part(time, a, sizeof a);
  part(duration, b, sizeof b);
  return std::string(a) + " / " + b;
}

// The playing flag and the current controller are set by different components, so either can be
// present without the other; the text changes only when both are there.
void TimelineManager::Update() {
  if (!IsTimelinePlaying) return;
  TimelineController* c = currentTimelineController.Get();
  eng::PlayableDirector* d = c ? c->director.Get() : nullptr;
  eng::Text* text = timelineDurationText.Get();
  if (d && text) text->SetText(ClockText(d->time, d->duration()));
}

// The controls and the volume are handled independently, so a missing UI is logged and the volume
// still fades. The tween reads and writes the weight through the two lambdas, and true takes it to
// 1 over one second.
void TimelineManager::VolumeInOut(bool status) {
  if (UIManager* ui = UIManager::Instance()) ui->ControlFader(status);
  else eng::Log::Error("TimelineManager: no level UI to fade");
  if (eng::Volume* v = timelineVolume.Get())
    eng::Tween::To(v, [v] { return v->weight; }, [v](float w) { v->weight = w; }, status ? 1.f : 0.f, 1.f);
}

// Only moves the time and leaves the director running; a 20 s cut-scene continues from 19.9 s. The
// jump comes before the ad request and does not depend on it, so the skip also works without a
// GameManager.
void TimelineManager::SkipTimeline() {
  TimelineController* c = currentTimelineController.Get();
  eng::PlayableDirector* d = c ? c->director.Get() : nullptr;
  if (!d) {
    eng::Log::Error("TimelineManager: no cut-scene to skip");
    return;
  }
  // The last 0.1 s still plays, so the cut-scene ends as if watched to the end.
  d->time = d->duration() - 0.1;
  if (GameManager* gm = GameManager::Instance()) {
    gm->ShowRewardedAds();
    gm->Analytics("TimelineSkipVideoAds");
  } else {
    eng::Log::Error("TimelineManager: no level context for the skip's ad");
  }
}

REGISTER_COMPONENT(TimelineManager)
    .field("currentTimelineController", &TimelineManager::currentTimelineController)
    .field("timelineSkipBtn", &TimelineManager::timelineSkipBtn)
    .field("displaySkipBtn", &TimelineManager::displaySkipBtn)
    .field("timelineVolume", &TimelineManager::timelineVolume)
    .field("IsTimelinePlaying", &TimelineManager::IsTimelinePlaying)
    .field("isTimelineSkipped", &TimelineManager::isTimelineSkipped)
    .field("durationPanel", &TimelineManager::durationPanel)
    .field("playableDirector", &TimelineManager::playableDirector)
    .field("timelineDurationText", &TimelineManager::timelineDurationText)
    .op("VolumeInOut", &TimelineManager::VolumeInOut)
    .op("SkipTimeline", &TimelineManager::SkipTimeline);
