#pragma once
// The first-person player rig: a capsule body that walks on the floor and stops at walls, turned
// about the vertical axis, with a head that looks up and down (clamped). Input: WASD or arrows
// and the mouse (while the right button is held) on a desktop; the on-screen stick and look
// area on a touch screen. No input while the level's controls group takes none (cut-scenes).
//
//   Player            FirstPersonController, Rigidbody (rotation frozen), CapsuleCollider
//     Head            pitch; at eye height
//       Main Camera   Camera, PhysicsPickup (its own rotation is left to shakes)
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"

class TouchJoystick;
class TouchLookArea;

class FirstPersonController : public eng::Component {
  VOSTREL_COMPONENT(FirstPersonController)

  eng::Ref<eng::Transform> head;        // pitch pivot above the body
  eng::Ref<eng::Rigidbody> body;        // the walking body (the one on this object when empty)
  eng::Ref<TouchJoystick> moveStick;    // on-screen stick (optional)
  eng::Ref<TouchLookArea> lookArea;     // on-screen look area (optional)
  float moveSpeed = 2.5f;               // metres per second at full stick
  float mouseSensitivity = 2.0f;        // degrees per unit of "Mouse X" / "Mouse Y"
  float touchSensitivity = 0.2f;        // degrees per pixel dragged on the look area
  float minPitch = -80;                 // looking up (negative) ...
  float maxPitch = 80;                  // ... and down, in degrees
  bool mouseLookAlways = false;         // turn with the mouse without holding the right button
  bool inputEnabled = true;

  float yaw() const { return yaw_; }
  float pitch() const { return pitch_; }
  // Turns the body to `yawDeg` about the vertical axis and the head to `pitchDeg` (clamped;
  // positive looks down).
  void SetLook(float yawDeg, float pitchDeg);
  // Turns so that the view (the camera, or the head without one) points at `world`.
  void LookAt(eng::Vector3 world);
  // Places the body's feet at `feet`, facing `yawDeg`, at rest.
  void Teleport(eng::Vector3 feet, float yawDeg);
  // Where the view looks from: the camera under the head, else the head, else the body.
  eng::Transform* View() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  void ApplyRotation();
  void AdoptOutsideRotation();
  float yaw_ = 0, pitch_ = 0;
  eng::Quaternion appliedBody_;
  eng::Vector2 move_;
};
