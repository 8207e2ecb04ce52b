#pragma once
// The timeline player: plays its timeline on game time, evaluating every track each frame.
// At the end it stops and runs `stopped` (scene data switches the cut-scene object off there).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneEvent.h"
#include "platform/timeline/Timeline.h"

namespace eng {

class Object;

enum class PlayState { Paused, Playing };

class PlayableDirector : public Component {
  VOSTREL_COMPONENT(PlayableDirector)

  TimelineAsset playableAsset;
  bool playOnAwake = false;
  SceneEvent stopped;  // after the last frame of the timeline

  double time = 0;  // seconds into the timeline; may be set while playing (a skip)

  double duration() const { return playableAsset.duration; }
  PlayState state() const { return playing_ ? PlayState::Playing : PlayState::Paused; }
  // From the start, or on from where a pause left it.
  void Play();
  void Pause();
  // Back to 0; camera shots end.
  void Stop();
  // Evaluates the tracks at `time` without advancing it.
  void Evaluate();

  // The timeline's outputs, one per track.
  std::vector<PlayableBinding> outputs() const;
  // Attaches an output to an object (a camera track to a VirtualCameraBrain).
  void SetGenericBinding(const PlayableBinding& output, Object* binding);
  Object* GetGenericBinding(const PlayableBinding& output) const;

  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  void EvaluateRange(double from, double to);
  void EndShots();
  bool playing_ = false;
  bool started_ = false;
  double evaluated_ = -1;  // time of the last evaluation (signals fire in (evaluated_, time])
  std::vector<Ref<Object>> bindings_;
};

}  // namespace eng
