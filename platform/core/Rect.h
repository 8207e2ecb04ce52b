#pragma once
// An axis-aligned rectangle: sprites' pixel areas, camera viewports, UI rectangles, clip areas.
#include "platform/core/Math.h"

namespace eng {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

}  // namespace eng
