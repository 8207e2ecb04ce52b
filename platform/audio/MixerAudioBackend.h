#pragma once
// The device back-end: SDL2_mixer channels on the default output. Clips are converted to the
// device format once, on first play, and kept while the clip lives.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"

struct Mix_Chunk;

namespace eng {

class MixerAudioBackend : public AudioBackend {
 public:
  // Opens the default device; nullptr (with `error`) when there is none.
  static std::unique_ptr<MixerAudioBackend> Open(std::string& error);
  ~MixerAudioBackend() override;

  bool isDevice() const override { return true; }
  int Start(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) override;
  void Stop(int handle) override;
  void Release(int handle) override;
  void SetPaused(int handle, bool paused) override;
  void SetVolume(int handle, float volume) override;
  void SetGlobalPause(bool paused) override;

 private:
  struct Chunk {
    std::vector<uint8_t> bytes;  // device-format samples the chunk points into
    Mix_Chunk* chunk = nullptr;
    std::weak_ptr<AudioClip> clip;
  };
  struct Channel {
    int handle = 0;      // 0: free
    bool draining = false;
    bool looping = false;
    bool paused = false;
  };
  MixerAudioBackend() = default;
  Chunk* ChunkFor(const std::shared_ptr<AudioClip>& clip);
  void Reclaim();
  int FreeChannel();
  int ChannelOf(int handle) const;

  int freq_ = 0;
  uint16_t format_ = 0;
  int channels_ = 0;
  bool globalPause_ = false;
  int nextHandle_ = 1;
  std::vector<Channel> mix_;
  std::unordered_map<uint64_t, Chunk> chunks_;  // by clip id
};

}  // namespace eng
