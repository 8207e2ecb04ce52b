#pragma once
// A half-line in world space, used by camera picking and physics casts.
#include "platform/core/Math.h"

namespace eng {

struct Ray {
  Vector3 origin;
  Vector3 direction;  // kept unit length by the constructor
  Ray() = default;
  Ray(Vector3 o, Vector3 d) : origin(o), direction(d.Normalized()) {}
  // The point at distance d along the ray.
  Vector3 GetPoint(float d) const { return origin + direction * d; }
};

}  // namespace eng
