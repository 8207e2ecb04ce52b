/*
 * Keeps the list of sounding sources, the audio back-end and the clock that ends sounds. An
 * end-of-frame hook measures real time and calls Advance, which pushes volume and pause changes to
 * the back-end, moves voice positions on and drops finished voices, then empty sources. Positions
 * are counted here, not asked of the back-end, so sounds end on time even without a device.
 */
#include "platform/audio/Audio.h"

#include "platform/data/Registry.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/MixerAudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace eng {
namespace {

// Stands in when no device is open; playback calls do nothing and Start returns handle 0.
class NullAudioBackend : public AudioBackend {
 public:
  bool isDevice() const override { return false; }
  int Start(const std::shared_ptr<AudioClip>&, bool, float) override { return 0; }
  void Stop(int) override {}
  void SetPaused(int, bool) override {}
  void SetVolume(int, float) override {}
  void SetGlobalPause(bool) override {}
};

struct State {
  std::unique_ptr<AudioBackend> backend;
  std::vector<AudioSource*> sounding;  // sources with at least one sound under way
  int hook = 0;
  double lastRealtime = 0;
  bool sentGlobalPause = false;
};

// Never destroyed: sources may still stop their sounds while the process exits.
State& St() {
  static auto* s = new State();
  return *s;
}

void EnsureHook() {
  State& s = St();
  if (s.hook) return;
  // Starts the count here, so the first step does not include time from before the hook.
  s.lastRealtime = Time::realtimeD;
  // Hooks outlive Engine::Shutdown, so one registration serves the whole process.
  s.hook = Engine::AddHook(Stage::EndOfFrame, [] {
    State& st = St();
    double now = Time::realtimeD;
    // A clock that went back was reset (Engine::Shutdown): it has counted from 0 since.
    double dt = now >= st.lastRealtime ? now - st.lastRealtime : std::max(0.0, now);
    st.lastRealtime = now;
    Audio::Advance(dt);
  });
}

// NaN or infinite volumes turn silent; clamp alone would not catch NaN.
float Volume01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

bool AudioListener::pause = false;
float AudioListener::volume = 1;

void AudioListener::SetPause(bool paused) {
  pause = paused;
  State& s = St();
  // Without a back-end only the flag changes; Init passes it on later.
  if (s.backend && s.sentGlobalPause != paused) {
    s.backend->SetGlobalPause(paused);
    s.sentGlobalPause = paused;
  }
}

REGISTER_COMPONENT(AudioListener);

bool Audio::Init(bool device) {
  State& s = St();
  // Every sound belongs to the old back-end: end them all before it goes.
  auto sounding = s.sounding;
  // Walks a copy, because stopping a source may take it off the list.
  for (AudioSource* src : sounding) src->Stop();
  s.sounding.clear();
  s.backend.reset();
  if (device) {
    std::string err;
    s.backend = MixerAudioBackend::Open(err);
    // A machine without a sound card plays on in silence: information, not a fault.
    if (!s.backend) Log::Info("Audio: " + err + "; sounds run silently");
  }
  if (!s.backend) s.backend = std::make_unique<NullAudioBackend>();
  // The new back-end has not been told of a pause, so a current one is sent again below.
  s.sentGlobalPause = false;
  s.lastRealtime = Time::realtimeD;
  if (AudioListener::pause) AudioListener::SetPause(true);
  EnsureHook();
  return s.backend->isDevice();
}

void Audio::Shutdown() {
  // Init(false) swaps in the silent back-end, so Backend stays usable afterwards.
  if (St().backend && St().backend->isDevice()) Init(false);
}

bool Audio::deviceOpen() { return St().backend && St().backend->isDevice(); }

AudioBackend& Audio::Backend() {
  if (!St().backend) Init(false);
  return *St().backend;
}

void Audio::List(AudioSource* src) {
  // The flag keeps a source on the list once; twice would advance its voices at double speed.
  if (src->listed_) return;
  src->listed_ = true;
  St().sounding.push_back(src);
  EnsureHook();
}

// The list holds plain pointers that Advance follows, so a source must be taken off before it is
// destroyed.
void Audio::Unlist(AudioSource* src) {
  if (!src->listed_) return;
  src->listed_ = false;
  std::erase(St().sounding, src);
}

int Audio::activeVoiceCount() {
  int n = 0;
  for (AudioSource* src : St().sounding) n += static_cast<int>(src->voices_.size());
  return n;
}

float Audio::VolumeOf(const AudioSource& src, float scale) {
  // The factors multiply: source 0.5, listener 0.5 and scale 1 give 0.25.
  return src.mute ? 0.0f : Volume01(src.volume) * Volume01(AudioListener::volume) * Volume01(scale);
}

void Audio::Sync(AudioSource& src) {
  AudioBackend& b = Backend();
  for (auto& v : src.voices_) {
    float vol = VolumeOf(src, v.volumeScale);
    if (std::fabs(vol - v.sentVolume) > 1e-4f) {
      b.SetVolume(v.handle, vol);
      v.sentVolume = vol;
    }
  }
  if (src.sentPaused_ != src.paused_) {
    for (auto& v : src.voices_) b.SetPaused(v.handle, src.paused_);
    src.sentPaused_ = src.paused_;
  }
}

void Audio::Advance(double seconds) {
  State& s = St();
  AudioBackend& b = Backend();
  if (s.sentGlobalPause != AudioListener::pause) {
    b.SetGlobalPause(AudioListener::pause);
    s.sentGlobalPause = AudioListener::pause;
  }
  // Index walk: finished sources leave the list as we go.
  for (size_t i = 0; i < s.sounding.size();) {
    AudioSource* src = s.sounding[i];
    Sync(*src);
    // A pause holds positions still, though Sync above has already passed on volume changes.
    if (!AudioListener::pause && !src->paused_ && seconds > 0) {
      auto& voices = src->voices_;
      for (size_t k = 0; k < voices.size();) {
        auto& v = voices[k];
        double len = v.clip ? v.clip->lengthSeconds() : 0;
        v.position += seconds;
        // A 2 s loop at 1.9 s wraps to 0.15 after a 0.25 s step; a one-shot ends there even if the
        // source loops. A missing clip has length 0 and ends at once.
        if (!v.oneShot && src->loop && len > 0) {
          v.position = std::fmod(v.position, len);
        } else if (v.position >= len) {
          b.Release(v.handle);
          voices.erase(voices.begin() + static_cast<long>(k));
          continue;
        }
        ++k;
      }
    }
    if (src->voices_.empty()) {
      src->listed_ = false;
      s.sounding.erase(s.sounding.begin() + static_cast<long>(i));
      continue;
    }
    ++i;
  }
}

}  // namespace eng
