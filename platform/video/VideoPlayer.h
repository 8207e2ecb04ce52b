#pragma once
// A video player on a scene object. Prepare opens the file (`url`: a path, absolute or below
// the asset folder) on a worker thread, which decodes the pictures ahead into a small bounded
// queue and the sound track in one go; `prepareCompleted` then runs with frameCount() and
// frameRate() known. Play shows each picture at its time in the file (real time, so a paused
// game or a full-screen ad does not hold it) in the target texture, or in a UI raw image or
// image, and plays the sound through an audio source. At the end `loopPointReached` runs and
// the player loops (`isLooping`) or stops. With neither UI target set, a raw image on the
// player's own object shows the pictures; a UI target that is switched off comes on with the
// first picture, so it shows nothing before. A missing, damaged or unsupported file logs one
// error line, runs `errorReceived` and shows nothing: no target is touched.
//
// The worker owns the decoder, never touches engine objects and runs below the main thread's
// priority; the main thread takes at most one due picture per frame and swaps it into the
// texture (no copy) without waiting for the worker.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneEvent.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/video/VideoDecoder.h"

namespace eng {

class VideoPlayer : public Component {
  VOSTREL_COMPONENT(VideoPlayer)

  std::string url;                       // the file to play
  bool playOnAwake = true;               // Play at start when `url` is set
  bool isLooping = false;                // start over at the end instead of stopping
  std::shared_ptr<Texture> targetTexture;  // pictures go here (a render target or any texture)...
  Ref<RawImage> targetRawImage;          // ...and/or are shown by this raw image...
  Ref<Image> targetImage;                // ...or this image (a sprite over the picture)
  Ref<AudioSource> audioSource;          // plays the sound; one is added when unset
  bool muteAudio = false;                // leave the sound track out
  SceneEvent prepareCompleted;           // the file is open and its first picture decoded
  SceneEvent loopPointReached;           // the last picture's time is over
  SceneEvent errorReceived;              // the file cannot be played (lastError says why)

  // Pictures decoded ahead at most.
  static constexpr int kQueueFrames = 3;

  VideoPlayer();
  ~VideoPlayer() override;

  // Opens `url` on the worker; does nothing while the same file is prepared or preparing.
  void Prepare();
  // Plays from where it is (the start after Prepare or Stop), preparing first when needed.
  void Play();
  // Holds the picture and the sound where they are.
  void Pause();
  // Ends playback and the worker; the next Play starts from the beginning. The target keeps
  // the last picture shown.
  void Stop();

  bool isPrepared() const { return preparedSeen_; }
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  // Known once prepared; 0 before.
  int64_t frameCount() const { return info_.frameCount; }
  double frameRate() const { return info_.frameRate; }
  int width() const { return info_.width; }
  int height() const { return info_.height; }
  // frameCount / frameRate, in seconds.
  double length() const { return info_.length(); }
  // Index of the picture on show (-1 before the first).
  int64_t frame() const { return frame_; }
  // Seconds of playback since the start of this pass through the file.
  double time() const;
  // Times the end was reached since Play.
  int loopCount() const { return loops_; }
  const std::string& lastError() const { return lastError_; }
  // The texture pictures are shown in (targetTexture or the player's own); nullptr before the
  // first picture.
  Texture* texture() const;
  // Pictures decoded and waiting.
  int bufferedFrames() const;
  // Tests and tools: waits until the queue is full, the file is decoded to its end or failed,
  // or `timeoutSeconds` pass. True unless the time ran out.
  bool WaitUntilBuffered(double timeoutSeconds) const;

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Shared;
  void StartWorker();
  void StopWorker();
  void Fail(const std::string& why);
  void ShowFrame(std::vector<uint8_t>& rgba, int w, int h);
  void StartSound();

  std::shared_ptr<Shared> shared_;
  std::thread worker_;
  std::string preparedUrl_;
  VideoInfo info_;
  bool preparedSeen_ = false;
  bool playing_ = false;
  bool paused_ = false;
  bool playWhenPrepared_ = false;
  bool failed_ = false;
  double clock_ = 0;  // seconds since Play, over every loop
  int loops_ = 0;
  int passOffset_ = 0;  // passes of an earlier worker (looping turned on after the end)
  int64_t frame_ = -1;
  std::string lastError_;
  std::shared_ptr<Texture> ownTexture_;
  std::shared_ptr<Sprite> sprite_;
  std::shared_ptr<AudioClip> clip_;
};

}  // namespace eng
