#pragma once
// What the audio system asks of an output. The system keeps the truth about every sound (its
// position, whether it plays); a back-end only makes it heard. The null back-end (headless runs)
// does nothing at all.
#include <memory>

namespace eng {

class AudioClip;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // True for a real output device.
  virtual bool isDevice() const = 0;
  // Starts `clip` from its beginning; a handle (> 0), or 0 when it cannot be heard now.
  virtual int Start(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) = 0;
  // Silences a sound at once.
  virtual void Stop(int handle) = 0;
  // The sound has reached its end by the system's clock: let its last samples drain.
  virtual void Release(int handle) { Stop(handle); }
  virtual void SetPaused(int handle, bool paused) = 0;
  virtual void SetVolume(int handle, float volume) = 0;
  // The global pause: every sound holds (individually paused ones stay paused afterwards).
  virtual void SetGlobalPause(bool paused) = 0;
};

}  // namespace eng
