#pragma once
// Reads a video file through libavformat/libavcodec/libswscale: its size, frame count and rate,
// its pictures one after another as RGBA8 (row 0 the bottom row, as textures keep them) and its
// whole sound track as 16-bit samples. Touches no engine object, so a worker thread may own it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioDecoder.h"

namespace eng {

struct VideoInfo {
  int width = 0;
  int height = 0;
  int64_t frameCount = 0;
  double frameRate = 0;  // frames per second
  bool hasAudio = false;
  // frameCount / frameRate: how long the pictures play.
  double length() const { return frameRate > 0 ? static_cast<double>(frameCount) / frameRate : 0; }
};

class VideoDecoder {
 public:
  // Larger pictures are refused as damaged headers rather than allocated.
  static constexpr int kMaxSide = 4096;

  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // Opens `path` and its picture stream; false with `error` set when the file is missing,
  // damaged or holds no picture stream we can decode.
  bool Open(const std::string& path, std::string& error);
  const VideoInfo& info() const { return info_; }

  // The next picture scaled to `w` x `h` into `rgba` (resized to w*h*4) and its time in
  // seconds from the first picture. False at the end; `error` is set only for a failure.
  bool NextFrame(int w, int h, std::vector<uint8_t>& rgba, double& seconds, std::string& error);
  // Back to the first picture.
  bool Rewind(std::string& error);
  // The whole sound track as interleaved 16-bit samples (at most 2 channels). A file without
  // sound gives true and an empty `out`.
  bool DecodeAudio(PcmData& out, std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  VideoInfo info_;
  std::string path_;
};

}  // namespace eng
