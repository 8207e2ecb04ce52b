/*
 * Builds a whole WAV file in memory, a 44-byte header followed by the samples, appending each
 * number low byte first whatever the host's byte order.
 */
#pragma once
// 16-bit mono PCM WAV bytes of samples in -1..1, for the sound generators.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

inline std::string WavBytes(const std::vector<double>& samples, uint32_t rate) {
  auto u32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  auto u16 = [](std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>(v >> 8);
  };
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::string s = "RIFF";
  // Counts everything after this field: 88200 samples make 176400 data bytes, so 176436 is
  // written.
  u32(s, 36 + dataBytes);
  s += "WAVEfmt ";
  u32(s, 16);
  u16(s, 1);  // PCM
  u16(s, 1);  // mono
  u32(s, rate);
  u32(s, rate * 2);
  u16(s, 2);
  u16(s, 16);
  s += "data";
  u32(s, dataBytes);
  // Clamping first makes a loud mix saturate instead of wrapping round: 1.5 becomes 32767.
  for (double x : samples)
    u16(s, static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(x, -1.0, 1.0) * 32767.0))));
  return s;
}

}  // namespace tools
