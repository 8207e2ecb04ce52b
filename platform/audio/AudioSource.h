#pragma once
// A source of sound on a scene object: one main sound (`clip`, started by Play, looping when
// `loop` is set) plus any number of overlapping one-shots (PlayOneShot). Sounds run on real time,
// so they go on while the game's time scale is 0, and they hold while the source is paused or
// the global pause (AudioListener::pause) is on. Muting silences without stopping.
//
// Every sound's state is kept here whatever the back-end: headless runs, with no device, still
// report isPlaying and time as a player would hear them.
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace eng {

class AudioSource : public Component {
  VOSTREL_COMPONENT(AudioSource)

  std::shared_ptr<AudioClip> clip;  // what Play plays
  bool mute = false;                // silent, but time goes on
  float volume = 1;                 // 0 to 1
  bool loop = false;                // the main sound starts over at its end
  bool playOnAwake = true;          // Play each time the source is enabled

  ~AudioSource() override;

  // Starts `clip` from its beginning, replacing the main sound; unpauses the source.
  void Play();
  // Plays `oneShot` once over whatever plays already, at `volumeScale` times the volume.
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);
  // Ends the main sound and every one-shot.
  void Stop();
  // Holds every sound of this source where it is.
  void Pause();
  // Lets the sounds held by Pause go on.
  void UnPause();

  // A sound of this source is under way and the source is not paused (the global pause does
  // not change it: the sound is held, not over).
  bool isPlaying() const;
  bool isPaused() const { return paused_ && !voices_.empty(); }
  // Seconds into the main sound (0 when there is none).
  float time() const;
  // One-shots under way.
  int oneShotCount() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Audio;
  struct Voice {
    std::shared_ptr<AudioClip> clip;
    double position = 0;    // seconds
    float volumeScale = 1;
    bool oneShot = false;
    int handle = 0;         // back-end's
    float sentVolume = -1;  // last volume given to the back-end
  };
  void StopMain();
  void StartVoice(std::shared_ptr<AudioClip> c, bool oneShot, float volumeScale);

  std::vector<Voice> voices_;
  bool paused_ = false;
  bool sentPaused_ = false;
  bool listed_ = false;  // in the audio system's list of sounding sources
};

}  // namespace eng
