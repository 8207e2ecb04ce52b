#pragma once
// The cut-scene glue of a scene: the skip button, the running clock "mm:ss / mm:ss", and the
// gameplay look and controls faded out while a cut-scene object is on. One per scene.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace eng {
class Button;
class PlayableDirector;
class Text;
class Volume;
}  // namespace eng
class TimelineController;

class TimelineManager : public eng::Component {
  VOSTREL_COMPONENT(TimelineManager)

  static eng::Ref<TimelineManager> instance;
  static TimelineManager* Instance() { return instance.Get(); }

  eng::Ref<TimelineController> currentTimelineController;  // the cut-scene started last
  eng::Ref<eng::Button> timelineSkipBtn;                   // bound to SkipTimeline in scene data
  eng::Ref<eng::GameObject> displaySkipBtn;
  eng::Ref<eng::Volume> timelineVolume;  // the gameplay look: 1 in play, 0 during a cut-scene
  bool IsTimelinePlaying = false;
  bool isTimelineSkipped = false;
  eng::Ref<eng::GameObject> durationPanel;
  eng::Ref<eng::PlayableDirector> playableDirector;
  eng::Ref<eng::Text> timelineDurationText;

  void Awake() override;
  void Update() override;

  // Controls fade in (true) or out, and the gameplay volume's weight tweens to 1 or 0 in 1 s.
  void VolumeInOut(bool status);
  // Jumps the current cut-scene to 0.1 s before its end, then asks for a rewarded ad.
  void SkipTimeline();

  // "mm:ss / mm:ss" of a time and a duration in seconds.
  static std::string ClockText(double time, double duration);
};
