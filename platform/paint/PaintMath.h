#pragma once
// The arithmetic that coverage figures share: summed counts, safe division and a ratio turned
// into a whole percentage.
#include <vector>

#include "platform/core/Object.h"

namespace eng {

class ChannelCounter;

struct PaintMath {
  // a / b, and 0 when b is 0.
  static float SafeDivide(float a, float b) { return b == 0 ? 0.0f : a / b; }
  // The ratio clamped to 0..1, times 100, truncated toward zero at `decimals` places (0: whole
  // percent, so 0.4999 gives 49).
  static float RatioToPercentage(float ratio, int decimals = 0);
  // The sum of the channel-A counts of the counters (empty slots count 0).
  static long long SumCountA(const std::vector<Ref<ChannelCounter>>& counters);
};

}  // namespace eng
