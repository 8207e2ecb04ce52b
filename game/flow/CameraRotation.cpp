/*
 * Turns its object every frame by a step scaled to the frame time.
 */
#include "game/flow/CameraRotation.h"
#include "platform/data/Registry.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

void CameraRotation::Update() {
  eng::Transform* t = transform();
  // Multiplying on the right turns about the object's own axes; over 0.02 s the default 5 gives
  // 0.1 degree.
  t->SetLocalRotation(t->localRotation() * eng::Quaternion::Euler(Speed * eng::Time::deltaTime));
}

REGISTER_COMPONENT(CameraRotation).field("Speed", &CameraRotation::Speed);
