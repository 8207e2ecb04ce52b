#pragma once
// A marker on mail objects of the office scene; it has no fields and no operations.
#include "platform/core/Component.h"

class Mail : public eng::Component {
  VOSTREL_COMPONENT(Mail)
};
