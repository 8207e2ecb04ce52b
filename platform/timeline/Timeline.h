#pragma once
// A timeline as scene data: a duration and tracks that the director evaluates at its time.
// Tracks reference the scene's own objects, so a timeline lives inline in the director that
// plays it rather than in a shared asset file.
//
//   camera      shots: during [start, end) the bound brain looks through `camera`
//   activation  `target` is active exactly during its clips
//   animation   `target`'s local pose follows keys (position lerp, rotation slerp)
//   signal      `event` runs when the time passes `time` (also when a skip jumps over it)
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/SceneEvent.h"

namespace eng {

enum class TimelineTrackType { Camera, Activation, Animation, Signal };

struct TimelineClip {
  double start = 0;
  double end = 0;
  Ref<GameObject> camera;  // camera tracks: the shot's viewpoint (carries a VirtualCamera)
};

struct TimelineKey {
  double time = 0;
  Vector3 position;
  Quaternion rotation;
};

struct TimelineSignal {
  double time = 0;
  SceneEvent event;
};

struct TimelineTrack {
  std::string name;
  TimelineTrackType type = TimelineTrackType::Activation;
  std::string streamName;  // the output's name; camera tracks are "Camera"
  Ref<GameObject> target;
  std::vector<TimelineClip> clips;
  std::vector<TimelineKey> keys;
  std::vector<TimelineSignal> signals;
};

struct TimelineAsset {
  std::string name;
  double duration = 0;  // seconds
  std::vector<TimelineTrack> tracks;
};

// One output of a timeline: what a binding attaches to.
struct PlayableBinding {
  std::string streamName;
  int track = -1;
};

}  // namespace eng
