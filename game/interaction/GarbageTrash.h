#pragma once
// Marks the garbage container; no fields and no behaviour.
#include "platform/core/Component.h"

class GarbageTrash : public eng::Component {
  VOSTREL_COMPONENT(GarbageTrash)
};
