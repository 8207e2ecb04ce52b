#pragma once
// A small "tick" on a text that changes: when the watched Text's string changes (after the first
// one it shows), its object's scale is punched for `duration` and `clip` plays once. Task rows
// use it on their progress ("2/6" -> "3/6").
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace eng {

class TextPulse : public Component {
  VOSTREL_COMPONENT(TextPulse)
 public:
  Ref<Text> text;                    // empty: the Text on this object
  Vector3 punch{0.25f, 0.25f, 0};    // added to the scale at the peak
  float duration = 0.3f;
  std::shared_ptr<AudioClip> clip;   // empty: silent
  float volume = 0.6f;

  // Pulses run since the object woke.
  int pulses() const { return pulses_; }

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  void Pulse();
  std::string seen_;
  bool haveSeen_ = false;
  Vector3 rest_{1, 1, 1};
  int pulses_ = 0;
};

}  // namespace eng
