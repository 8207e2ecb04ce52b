#pragma once
// The seedable random source. Headless runs seed it from --seed so a run repeats exactly.
#include <cstdint>
#include <random>

namespace eng {

class Random {
 public:
  static void InitState(uint64_t seed);
  // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  static float Value();  // [0, 1]
  static std::mt19937_64& Engine();
};

}  // namespace eng
