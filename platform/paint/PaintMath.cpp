#include "platform/paint/PaintMath.h"

#include <cmath>

#include "platform/paint/ChannelCounter.h"

namespace eng {

float PaintMath::RatioToPercentage(float ratio, int decimals) {
  if (!(ratio > 0)) ratio = 0;  // NaN reads as nothing
  if (ratio > 1) ratio = 1;
  double scale = std::pow(10.0, decimals < 0 ? 0 : decimals);
  // A ratio of 0.29 is 28.999999 in floats; a hair of slack keeps it at 29.
  return static_cast<float>(std::trunc(static_cast<double>(ratio) * 100.0 * scale + 1e-4) / scale);
}

long long PaintMath::SumCountA(const std::vector<Ref<ChannelCounter>>& counters) {
  long long sum = 0;
  for (const auto& c : counters)
    if (const ChannelCounter* k = c.Get()) sum += k->countA;
  return sum;
}

}  // namespace eng
