#pragma once
// Marks the object's mesh as one brushes can paint: a brush whose ray hits its collider paints
// the enabled paintable textures of its group on the object. Switching it off stops painting.
#include "platform/core/Component.h"

namespace eng {

class PaintableMesh : public Component {
  VOSTREL_COMPONENT(PaintableMesh)
};

}  // namespace eng
