#pragma once
// Decodes sound files into interleaved signed 16-bit samples: WAV through SDL (PCM, float,
// ADPCM...) and Ogg Vorbis through stb_vorbis. Works without an audio device.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct PcmData {
  std::vector<int16_t> samples;  // interleaved, `channels` per frame
  int channels = 0;
  int frequency = 0;
};

class AudioDecoder {
 public:
  // Largest sound file we decode; a game sound is far smaller.
  static constexpr size_t kMaxFileBytes = 64u << 20;

  // Decodes `bytes` of a file with extension `ext` ("wav", "ogg"); false with `error` set.
  static bool Decode(const std::vector<uint8_t>& bytes, const std::string& ext, PcmData& out,
                     std::string& error);
  // Reads and decodes a file, picking the format by its extension.
  static bool DecodeFile(const std::string& path, PcmData& out, std::string& error);
};

}  // namespace eng
