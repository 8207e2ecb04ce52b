#pragma once
// The ears of the scene, and the engine's global audio switches. The switches are static: they
// hold across scenes until changed, whether or not a listener component exists.
#include "platform/core/Component.h"

namespace eng {

class AudioListener : public Component {
  VOSTREL_COMPONENT(AudioListener)

  // Global pause: every sound of every source holds where it is and resumes together. Read by
  // the audio system each frame; SetPause applies it at once.
  static bool pause;
  // Master volume, 0 to 1, applied on top of each source's volume.
  static float volume;

  // Sets `pause` and applies it now.
  static void SetPause(bool paused);
};

}  // namespace eng
