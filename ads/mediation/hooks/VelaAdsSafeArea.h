#pragma once
// Marks the rectangle of an ads panel that must stay inside the screen's safe area.
#include "platform/core/Component.h"

namespace VelaAds {

class VelaAdsSafeArea : public eng::Component {
  VOSTREL_COMPONENT(VelaAdsSafeArea)
};

}  // namespace VelaAds
