#pragma once
// Writes a video file (MP4: H.264 when the library has it, else MPEG-4 part 2; AAC sound)
// through libavformat/libavcodec/libswscale. The promo video tool, the tests' fixtures and the
// benchmark make their videos with it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class VideoWriter {
 public:
  struct Options {
    int width = 0;
    int height = 0;
    int frameRate = 30;
    int sampleRate = 44100;  // 0: no sound track
    std::string codec;       // a libavcodec encoder name; empty picks one
    int quality = 2;         // lower is better (MPEG-4 quantiser; H.264 gets 10 + 4x this as CRF)
  };

  VideoWriter();
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  bool Open(const std::string& path, const Options& options, std::string& error);
  // One picture: width*height RGBA8, row 0 the bottom row (texture order).
  bool WriteFrame(const std::vector<uint8_t>& rgba, std::string& error);
  // Mono sound samples in -1..1, appended to the sound track.
  bool WriteSound(const std::vector<float>& samples, std::string& error);
  // Flushes the encoders and closes the file.
  bool Finish(std::string& error);
  // The encoder picked for the pictures.
  const std::string& codecName() const { return codecName_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string codecName_;
};

}  // namespace eng
