#include "platform/tween/TweenPath.h"

#include <algorithm>

namespace eng {
namespace {

// Uniform Catmull-Rom between p1 and p2, with p0 and p3 as the neighbours.
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  float t2 = t * t, t3 = t2 * t;
  return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
          (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
         0.5f;
}

}  // namespace

void TweenPath::Build(Vector3 start, const Vector3* points, int count, PathType type, int subdivisions) {
  samples_.clear();
  cumulative_.clear();
  samples_.push_back(start);
  if (count < 0) count = 0;
  if (type == PathType::Linear || count < 1) {
    for (int i = 0; i < count; ++i) samples_.push_back(points[i]);
  } else {
    if (subdivisions < 1) subdivisions = 1;
    auto knot = [&](int i) { return i == 0 ? start : points[i - 1]; };  // 0..count
    // The ends are mirrored so the curve leaves the start and reaches the end without a kink
    // toward a made-up neighbour.
    auto at = [&](int i) {
      if (i < 0) return knot(0) * 2.0f - knot(std::min(1, count));
      if (i > count) return knot(count) * 2.0f - knot(std::max(0, count - 1));
      return knot(i);
    };
    for (int seg = 0; seg < count; ++seg) {
      Vector3 p0 = at(seg - 1), p1 = at(seg), p2 = at(seg + 1), p3 = at(seg + 2);
      for (int k = 1; k < subdivisions; ++k)
        samples_.push_back(CatmullRom(p0, p1, p2, p3, static_cast<float>(k) / subdivisions));
      samples_.push_back(p2);  // exactly through every point
    }
  }
  cumulative_.push_back(0);
  total_ = 0;
  for (size_t i = 1; i < samples_.size(); ++i) {
    total_ += Vector3::Distance(samples_[i - 1], samples_[i]);
    cumulative_.push_back(total_);
  }
}

Vector3 TweenPath::Evaluate(float u) const {
  if (samples_.empty()) return {};
  size_t n = samples_.size();
  if (n == 1 || total_ <= 1e-9f) return u >= 1 ? samples_.back() : samples_.front();
  float d = u * total_;
  size_t seg;  // segment [seg, seg + 1]
  if (d <= 0) {
    seg = 0;
  } else if (d >= total_) {
    seg = n - 2;
  } else {
    seg = static_cast<size_t>(std::upper_bound(cumulative_.begin(), cumulative_.end(), d) - cumulative_.begin());
    seg = std::min(seg, n - 1) - 1;
  }
  float len = cumulative_[seg + 1] - cumulative_[seg];
  if (len <= 1e-9f) return d <= 0 ? samples_[seg] : samples_[seg + 1];  // repeated point at an end
  float t = (d - cumulative_[seg]) / len;
  return samples_[seg] + (samples_[seg + 1] - samples_[seg]) * t;
}

}  // namespace eng
