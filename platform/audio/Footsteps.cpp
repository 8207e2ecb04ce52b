/*
 * Adds up the ground distance an object covers from frame to frame and plays a clip each time a
 * full step is reached. Awake makes sure there is an AudioSource, OnEnable forgets the last
 * position, and Update measures, filters and plays.
 */
#include "platform/audio/Footsteps.h"
#include "platform/data/Registry.h"

#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace eng {

void Footsteps::Awake() {
  if (!GetComponent<AudioSource>()) {
    auto* src = gameObject()->AddComponent<AudioSource>();
    src->playOnAwake = false;
  }
}

void Footsteps::OnEnable() {
  haveLast_ = false;
  travelled_ = 0;
}

void Footsteps::Update() {
  Vector3 p = transform()->position();
  if (!haveLast_) {
    last_ = p;
    haveLast_ = true;
    return;
  }
  Vector3 d = p - last_;
  last_ = p;
  float dt = Time::deltaTime;
  if (dt <= 0) return;
  // Height is left out. With 0.1 m of ground movement, up to 0.1 m of height change still counts
  // as walking, which allows for slopes and stairs.
  float flat = std::sqrt(d.x * d.x + d.z * d.z);
  // A teleport (level start) or a fall is not walking.
  if (flat / dt < minSpeed || flat > 2.0f || std::fabs(d.y) > 0.5f * flat + 0.05f) {
    // Standing keeps at most half a step, 0.325 m by default, so the next step never sounds right
    // at the start.
    travelled_ = std::min(travelled_, stepDistance * 0.5f);
    return;
  }
  travelled_ += flat;
  if (travelled_ < stepDistance) return;
  // The excess carries over, 0.70 m leaving 0.05 m, so the rhythm does not drift with the frame
  // rate.
  travelled_ -= stepDistance;
  if (!clips.empty()) {
    auto& clip = clips[static_cast<size_t>(steps_) % clips.size()];
    if (auto* src = GetComponent<AudioSource>(); src && clip) src->PlayOneShot(clip, volume);
  }
  // Counts even when no clip could be played.
  ++steps_;
}

REGISTER_COMPONENT(Footsteps)
    .field("clips", &Footsteps::clips)
    .field("stepDistance", &Footsteps::stepDistance)
    .field("minSpeed", &Footsteps::minSpeed)
    .field("volume", &Footsteps::volume);

}  // namespace eng
