#pragma once
// The audio system: the output back-end and the clock of every sound. Sounds advance once per
// frame (end-of-frame hook) by the real time that passed, unless the global pause is on.
//
//   eng::Audio::Init(true);    // windowed runs: SDL2_mixer on the default device
//   eng::Audio::Init(false);   // headless: no output, the same state and timing
//
// A start-up hook calls Init(!Engine::headless) before the first scene; using an AudioSource
// before any Init installs the headless back-end.
namespace eng {

class AudioBackend;
class AudioSource;

class Audio {
 public:
  // Installs the back-end (stopping every sound): the device when `device` and one opens, else
  // none. Answers whether a device is open.
  static bool Init(bool device);
  // Closes the device; sounds go on headless.
  static void Shutdown();
  static bool deviceOpen();
  // Advances every sound by `seconds` of real time (the frame hook calls it; tests may too).
  static void Advance(double seconds);
  // Sounds under way in all sources.
  static int activeVoiceCount();

  // AudioSource plumbing.
  static AudioBackend& Backend();
  static void List(AudioSource* s);
  static void Unlist(AudioSource* s);
  // What a sound of `s` at `scale` should sound like now (mute, volumes, master volume).
  static float VolumeOf(const AudioSource& s, float scale);
  // Gives the back-end the source's current volume, mute and pause.
  static void Sync(AudioSource& s);
};

}  // namespace eng
