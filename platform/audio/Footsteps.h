#pragma once
// Footstep sounds for a walking body: every `stepDistance` metres it moves over the ground (not
// turning on the spot, not falling) it plays the next of `clips` through an AudioSource on its
// object (one is added when there is none), alternating feet.
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {

class Footsteps : public Component {
  VOSTREL_COMPONENT(Footsteps)
 public:
  std::vector<std::shared_ptr<AudioClip>> clips;
  float stepDistance = 0.65f;  // metres between two steps
  float minSpeed = 0.4f;       // slower than this (metres a second) is standing
  float volume = 0.5f;

  // Steps played since the object woke (tests and the scenario dump read it).
  int steps() const { return steps_; }

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  Vector3 last_;
  float travelled_ = 0;
  int steps_ = 0;
  bool haveLast_ = false;
};

}  // namespace eng
