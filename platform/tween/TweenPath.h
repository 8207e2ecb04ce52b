#pragma once
// A path through points, sampled once into a polyline so that a tween can move along it at
// constant speed (by length, not by segment). Its buffers are kept between uses: rebuilding a
// path of the same size or smaller allocates nothing.
#include <vector>

#include "platform/core/Math.h"

namespace eng {

enum class PathType {
  Linear,      // straight segments between the points
  CatmullRom,  // a smooth curve through every point
};

class TweenPath {
 public:
  // Builds the path from `start` through `points` in order. `subdivisions` is the number of
  // samples per segment of a curved path (at least 1); straight paths need none.
  void Build(Vector3 start, const Vector3* points, int count, PathType type, int subdivisions);
  // Point at fraction `u` of the length: the start at 0, the last point at 1; beyond either end
  // (overshooting eases) the end segment is extended.
  Vector3 Evaluate(float u) const;
  float length() const { return total_; }
  const std::vector<Vector3>& samples() const { return samples_; }

 private:
  std::vector<Vector3> samples_;
  std::vector<float> cumulative_;  // length from the start to each sample
  float total_ = 0;
};

}  // namespace eng
