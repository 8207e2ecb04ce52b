#pragma once
// A sound: decoded 16-bit samples and their layout. Loaded by the asset database from
// assets/audio/*.wav and *.ogg (decoded once, kept for the run) or made from samples at run time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/Asset.h"

namespace eng {

class AudioClip : public Asset {
 public:
  static constexpr const char* kTypeName = "AudioClip";
  const char* AssetKind() const override { return "AudioClip"; }

  // Decodes a .wav or .ogg file; nullptr with `error` set when it cannot.
  static std::shared_ptr<AudioClip> LoadFile(const std::string& fullPath, std::string& error);
  // A clip over interleaved samples (`channels` per frame, `frequency` frames per second).
  static std::shared_ptr<AudioClip> Create(std::string name, std::vector<int16_t> samples,
                                           int channels, int frequency);
  // A silent clip of `seconds` (tests and placeholders).
  static std::shared_ptr<AudioClip> Silence(std::string name, float seconds, int frequency = 22050);

  // Length in seconds.
  float length() const { return static_cast<float>(lengthSeconds()); }
  double lengthSeconds() const;
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Frames (samples per channel).
  int samples() const;
  const std::vector<int16_t>& data() const { return data_; }
  // Distinguishes clips for back-end caches (never reused within a run).
  uint64_t id() const { return id_; }

 private:
  AudioClip();
  std::vector<int16_t> data_;
  int channels_ = 1;
  int frequency_ = 22050;
  uint64_t id_ = 0;
};

}  // namespace eng
