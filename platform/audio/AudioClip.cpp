/*
 * Turns decoded or generated samples into clips that hold whole frames only. LoadFile decodes a
 * file and passes the samples to Create, as Silence does with zeros, so layout checks live in one
 * place. A hook at start-up registers one loader for both file extensions, which replaces the
 * clip's own name and path with those of the asset entry.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/audio/AudioDecoder.h"
#include "platform/data/AssetDatabase.h"

namespace eng {
namespace {

std::atomic<uint64_t> nextClipId{1};

std::shared_ptr<Asset> LoadClipAsset(const AssetFile& f, const std::type_info& want, std::string& error) {
  auto clip = AudioClip::LoadFile(f.fullPath, error);
  if (clip) {
    clip->name = f.name;
    clip->path = f.path;
  }
  return clip;
}

// The asset database finds sounds by file name ("btn_click") or path ("audio/btn_click.wav").
[[maybe_unused]] const bool registered = [] {
  AssetDatabase::RegisterLoader("wav", LoadClipAsset);
  AssetDatabase::RegisterLoader("ogg", LoadClipAsset);
  return true;
}();

}  // namespace

// The counter is atomic, so clips made on different threads still get distinct ids.
AudioClip::AudioClip() : id_(nextClipId++) {}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& fullPath, std::string& error) {
  PcmData pcm;
  if (!AudioDecoder::DecodeFile(fullPath, pcm, error)) return nullptr;
  auto clip = Create("", std::move(pcm.samples), pcm.channels, pcm.frequency);
  // The name is the last path part without its final extension: "assets/audio/btn.click.wav" gives
  // "btn.click".
  size_t slash = fullPath.find_last_of('/');
  std::string file = fullPath.substr(slash == std::string::npos ? 0 : slash + 1);
  clip->name = file.substr(0, file.rfind('.'));
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<int16_t> samples,
                                             int channels, int frequency) {
  std::shared_ptr<AudioClip> c(new AudioClip());
  c->name = std::move(name);
  c->channels_ = channels < 1 ? 1 : channels;
  c->frequency_ = frequency < 1 ? 22050 : frequency;
  // A trailing partial frame is dropped: 7 stereo samples become 6, so 3 frames.
  samples.resize(samples.size() - samples.size() % static_cast<size_t>(c->channels_));
  c->data_ = std::move(samples);
  return c;
}

std::shared_ptr<AudioClip> AudioClip::Silence(std::string name, float seconds, int frequency) {
  // Negative lengths give an empty clip; 0.5 s at 22050 Hz gives 11025 frames.
  double frames = std::max(0.0, static_cast<double>(seconds)) * frequency;
  return Create(std::move(name), std::vector<int16_t>(static_cast<size_t>(std::llround(frames))), 1,
                frequency);
}

int AudioClip::samples() const { return static_cast<int>(data_.size() / static_cast<size_t>(channels_)); }

double AudioClip::lengthSeconds() const { return static_cast<double>(samples()) / frequency_; }

}  // namespace eng
