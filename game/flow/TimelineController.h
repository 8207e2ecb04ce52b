#pragma once
// Starts one cut-scene: binds its camera outputs to the main camera's brain, shows or hides the
// skip button, plays the director and becomes the manager's current cut-scene.
#include "platform/core/Component.h"

namespace eng {
class PlayableDirector;
}

class TimelineController : public eng::Component {
  VOSTREL_COMPONENT(TimelineController)

  eng::Ref<eng::PlayableDirector> director;
  bool isEndTimeline = false;
  bool showSkipBtn = true;

  void PlayTimeline();
  // Every output named "Camera" drives the brain on the level's main camera.
  void PlayerSet();
};
