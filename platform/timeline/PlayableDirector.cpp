/*
 * Advances a timeline clock and applies every track at the new time. Play, Update and outside
 * callers all go through Evaluate, which hands EvaluateRange the span since the last evaluation:
 * signals need the whole span, while the other track types look only at its end. Bindings are held
 * by track index and matter to camera tracks, whose brains are released when the timeline ends, is
 * stopped or is disabled.
 */
#include "platform/timeline/PlayableDirector.h"
#include "platform/data/Registry.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/timeline/VirtualCameraBrain.h"

namespace eng {

void PlayableDirector::Start() {
  started_ = true;
  if (playOnAwake && !playing_) Play();
}

void PlayableDirector::Play() {
  if (playing_) return;
  // A finished timeline stands at its duration, so playing it again starts over instead of ending
  // at once.
  if (time >= duration()) time = 0;
  playing_ = true;
  // Resuming at 4 sets the lower bound to 4, so a signal placed at 4 that ran before the pause
  // does not run again.
  evaluated_ = time > 0 ? time : -1;  // a start at 0 fires signals placed at 0
  Evaluate();
}

void PlayableDirector::Pause() { playing_ = false; }

void PlayableDirector::Stop() {
  playing_ = false;
  time = 0;
  evaluated_ = -1;
  EndShots();
}

std::vector<PlayableBinding> PlayableDirector::outputs() const {
  std::vector<PlayableBinding> out;
  for (size_t i = 0; i < playableAsset.tracks.size(); ++i)
    out.push_back({playableAsset.tracks[i].streamName, static_cast<int>(i)});
  return out;
}

void PlayableDirector::SetGenericBinding(const PlayableBinding& output, Object* binding) {
  if (output.track < 0 || output.track >= static_cast<int>(playableAsset.tracks.size())) return;
  // The list grows only when a binding is set, so it can be shorter than the track list and
  // readers check the index first.
  if (bindings_.size() < playableAsset.tracks.size()) bindings_.resize(playableAsset.tracks.size());
  bindings_[output.track] = binding;
}

Object* PlayableDirector::GetGenericBinding(const PlayableBinding& output) const {
  if (output.track < 0 || output.track >= static_cast<int>(bindings_.size())) return nullptr;
  return bindings_[output.track].Get();
}

void PlayableDirector::Update() {
  if (!playing_) return;
  time += Time::deltaTime;
  if (time >= duration()) {
    // Clamping makes the last evaluation land exactly on the end, however far the frame overshot,
    // so final keys and signals placed at the end still apply.
    time = duration();
    Evaluate();
    // Playing is cleared before the event runs, so a listener that calls Play is not turned away
    // by the check there and restarts from 0.
    playing_ = false;
    EndShots();
    stopped.Invoke();
    return;
  }
  Evaluate();
}

void PlayableDirector::OnDisable() {
  // The second test covers a paused timeline, which may still hold a camera shot.
  if (playing_ || evaluated_ >= 0) {
    playing_ = false;
    EndShots();
  }
}

void PlayableDirector::Evaluate() {
  EvaluateRange(evaluated_, time);
  evaluated_ = time;
}

namespace {

// Returns the first clip in list order that covers t, so an earlier entry wins where clips
// overlap. With a duration of 10, a clip from 6 to 10 is still live at t = 10, while a clip from 2
// to 6 is already over at 6.
template <class Clip>
const Clip* LiveClip(const std::vector<Clip>& clips, double t, double duration) {
  for (const Clip& c : clips)
    // The last instant of the timeline still shows the clip that ends there.
    if (t >= c.start && (t < c.end || (t >= duration && c.end >= duration))) return &c;
  return nullptr;
}

// Needs keys in ascending time order, since the first key at or after t closes the segment. Before
// the first key and after the last one the nearest key's pose holds.
void Animate(const TimelineTrack& track, double t) {
  GameObject* go = track.target.Get();
  if (!go || track.keys.empty()) return;
  const auto& keys = track.keys;
  Transform* tr = go->transform();
  if (t <= keys.front().time) {
    tr->SetLocalPosition(keys.front().position);
    tr->SetLocalRotation(keys.front().rotation);
    return;
  }
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const TimelineKey& a = keys[i - 1];
      const TimelineKey& b = keys[i];
      double span = b.time - a.time;
      // Keys at 2 and 6 with t = 3 give f = 0.25. A segment without length takes the later key,
      // which avoids dividing by zero.
      float f = span > 0 ? static_cast<float>((t - a.time) / span) : 1.f;
      tr->SetLocalPosition(Vector3::Lerp(a.position, b.position, f));
      tr->SetLocalRotation(Quaternion::Slerp(a.rotation, b.rotation, f));
      return;
    }
  }
  tr->SetLocalPosition(keys.back().position);
  tr->SetLocalRotation(keys.back().rotation);
}

}  // namespace

void PlayableDirector::EvaluateRange(double from, double to) {
  const double d = duration();
  for (size_t i = 0; i < playableAsset.tracks.size(); ++i) {
    TimelineTrack& track = playableAsset.tracks[i];
    switch (track.type) {
      case TimelineTrackType::Activation:
        if (GameObject* go = track.target.Get()) {
          bool on = LiveClip(track.clips, to, d) != nullptr;
          // Switching only on a change avoids a redundant SetActive on every frame.
          if (go->activeSelf() != on) go->SetActive(on);
        }
        break;
      case TimelineTrackType::Animation:
        Animate(track, to);
        break;
      case TimelineTrackType::Camera: {
        Object* b = i < bindings_.size() ? bindings_[i].Get() : nullptr;
        // A missing binding or one of another type casts to null, and the track is skipped.
        if (auto* brain = dynamic_cast<VirtualCameraBrain*>(b)) {
          const TimelineClip* c = LiveClip(track.clips, to, d);
          GameObject* v = c ? c->camera.Get() : nullptr;
          // A gap between shots gives a null viewpoint, which makes the brain put its camera back.
          if (brain->shot() != v) brain->SetShot(v);
        }
        break;
      }
      case TimelineTrackType::Signal:
        // The span is open below and closed above: going from 1 to 1.5 runs a signal at 1.5 but
        // not one at 1, and the next span starts after 1.5. When time moves backwards the span is
        // empty and nothing runs.
        for (const TimelineSignal& s : track.signals)
          if (s.time > from && s.time <= to) s.event.Invoke();
        break;
    }
  }
}

void PlayableDirector::EndShots() {
  for (size_t i = 0; i < bindings_.size() && i < playableAsset.tracks.size(); ++i)
    if (playableAsset.tracks[i].type == TimelineTrackType::Camera)
      if (auto* brain = dynamic_cast<VirtualCameraBrain*>(bindings_[i].Get())) brain->SetShot(nullptr);
}

REGISTER_ENUM(PlayState, {{"Paused", PlayState::Paused}, {"Playing", PlayState::Playing}});

REGISTER_COMPONENT(PlayableDirector)
    .field("playableAsset", &PlayableDirector::playableAsset)
    .field("playOnAwake", &PlayableDirector::playOnAwake)
    .field("stopped", &PlayableDirector::stopped)
    .field("time", &PlayableDirector::time)
    .op("Play", &PlayableDirector::Play)
    .op("Pause", &PlayableDirector::Pause)
    .op("Stop", &PlayableDirector::Stop);

}  // namespace eng
