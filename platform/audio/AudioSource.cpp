/*
 * Keeps the list of sounds a source has under way and mirrors each change to the audio back-end.
 * Play and PlayOneShot both go through StartVoice, which records the sound, lists the source with
 * the audio system and syncs it. At most one voice is the main sound; the others are one-shots.
 * Stop empties the list and takes the source off the system's list, and disabling or destroying
 * the source leads there too.
 */
#include "platform/audio/AudioSource.h"

#include "platform/data/Registry.h"

#include "platform/audio/Audio.h"
#include "platform/audio/AudioBackend.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace eng {

// The audio system holds a plain pointer to a listed source, so it must be unlisted before it
// goes. A source that never sounded skips this.
AudioSource::~AudioSource() {
  if (listed_ || !voices_.empty()) Stop();
}

void AudioSource::StartVoice(std::shared_ptr<AudioClip> c, bool oneShot, float volumeScale) {
  Voice v;
  v.clip = std::move(c);
  v.oneShot = oneShot;
  v.volumeScale = volumeScale;
  AudioBackend& b = Audio::Backend();
  v.sentVolume = Audio::VolumeOf(*this, volumeScale);
  // One-shots never loop, even when the source does. The voice is kept when the handle is 0, so an
  // inaudible sound still counts as playing.
  v.handle = b.Start(v.clip, !oneShot && loop, v.sentVolume);
  // A one-shot started on a paused source is held until UnPause or Play.
  if (paused_) b.SetPaused(v.handle, true);
  voices_.push_back(std::move(v));
  Audio::List(this);
  Audio::Sync(*this);
}

void AudioSource::StopMain() {
  for (size_t i = 0; i < voices_.size(); ++i)
    if (!voices_[i].oneShot) {
      Audio::Backend().Stop(voices_[i].handle);
      voices_.erase(voices_.begin() + static_cast<long>(i));
      // Returning at once is enough because Play removes the old main sound before adding another,
      // and the erase has shifted the indexes.
      return;
    }
}

void AudioSource::Play() {
  if (!clip || !isActiveAndEnabled()) return;  // the engine ignores sources that cannot sound
  StopMain();
  // The pause covers the whole source, so one-shots held by it go on as well once StartVoice
  // syncs.
  paused_ = false;
  StartVoice(clip, false, 1);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  if (!oneShot) {
    Log::Warning("AudioSource.PlayOneShot on " + (gameObject() ? gameObject()->name : std::string("?")) +
                 " without a clip");
    return;
  }
  if (!isActiveAndEnabled()) return;
  StartVoice(std::move(oneShot), true, volumeScale);
}

void AudioSource::Stop() {
  if (!voices_.empty()) {
    AudioBackend& b = Audio::Backend();
    for (auto& v : voices_) b.Stop(v.handle);
    voices_.clear();
  }
  // Clearing the pause lets a later PlayOneShot be heard after a paused source was stopped.
  paused_ = false;
  sentPaused_ = false;
  Audio::Unlist(this);
}

void AudioSource::Pause() {
  paused_ = true;
  Audio::Sync(*this);
}

void AudioSource::UnPause() {
  paused_ = false;
  Audio::Sync(*this);
}

bool AudioSource::isPlaying() const { return !paused_ && !voices_.empty(); }

float AudioSource::time() const {
  for (auto& v : voices_)
    if (!v.oneShot) return static_cast<float>(v.position);
  return 0;
}

int AudioSource::oneShotCount() const {
  int n = 0;
  for (auto& v : voices_) n += v.oneShot ? 1 : 0;
  return n;
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

// Nothing is kept for later: a source enabled again starts from the beginning or stays silent.
void AudioSource::OnDisable() { Stop(); }

REGISTER_COMPONENT(AudioSource)
    .field("clip", &AudioSource::clip)
    .field("mute", &AudioSource::mute)
    .field("volume", &AudioSource::volume)
    .field("loop", &AudioSource::loop)
    .field("playOnAwake", &AudioSource::playOnAwake)
    .op("Play", &AudioSource::Play)
    .op("Stop", &AudioSource::Stop)
    .op("Pause", &AudioSource::Pause)
    .op("UnPause", &AudioSource::UnPause)
    .op("PlayOneShot", [](AudioSource& s, std::shared_ptr<AudioClip> c) { s.PlayOneShot(std::move(c)); });

}  // namespace eng
