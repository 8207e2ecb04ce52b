/*
 * Start takes the object's own position as the target, so the drift begins without a jump.
 */
#include "game/flow/Floating.h"
#include "platform/data/Registry.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

void Floating::Start() { positionTemp = transform()->position(); }

void Floating::Update() {
  positionTemp += PositionDirection * eng::Time::deltaTime;
  // The half step is per frame, not per second; at a steady frame rate the object settles one
  // frame's movement behind the target.
  transform()->SetPosition(eng::Vector3::Lerp(transform()->position(), positionTemp, 0.5f));
}

REGISTER_COMPONENT(Floating)
    .field("PositionMult", &Floating::PositionMult)
    .field("PositionDirection", &Floating::PositionDirection)
    .field("positionTemp", &Floating::positionTemp);
