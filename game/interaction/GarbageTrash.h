#pragma once
// Marks the garbage container; no fields and no behaviour.
#include "platform/core/Component.h"
#include "platform/data/Registry.h"  // transitional: the registering .cpp includes it

class GarbageTrash : public eng::Component {
  VOSTREL_COMPONENT(GarbageTrash)
};
