/*
 * Turns input into a heading, a head pitch and a walking velocity. Update reads the devices and
 * applies rotation at once, but leaves movement in move_ for FixedUpdate, which turns it into body
 * velocity. yaw_ and pitch_ are the reference for rotation; appliedBody_ remembers the last body
 * rotation, so that a turn made by other code can be told apart and adopted.
 */
#include "game/player/FirstPersonController.h"

#include "platform/data/Registry.h"

#include <cmath>

#include "game/flow/UIManager.h"
#include "game/player/TouchJoystick.h"
#include "game/player/TouchLookArea.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

namespace {

// Brings an angle into the range above -180 up to 180: 350 becomes -10, and -180 becomes 180.
// Without it a pitch read as 350 would clamp to 80, looking down, instead of staying at -10.
float WrapDegrees(float a) {
  a = std::fmod(a, 360.0f);
  if (a > 180) a -= 360;
  if (a <= -180) a += 360;
  return a;
}

}  // namespace

void FirstPersonController::Awake() {
  if (!body) body = GetComponent<eng::Rigidbody>();
  // Added to any constraints already set, so that collisions cannot tip or spin the body.
  if (eng::Rigidbody* b = body.Get()) b->constraints |= eng::RigidbodyConstraints::FreezeRotation;
}

void FirstPersonController::Start() {
  yaw_ = WrapDegrees(transform()->eulerAngles().y);
  if (eng::Transform* h = head.Get()) pitch_ = WrapDegrees(h->localEulerAngles().x);
  pitch_ = eng::Mathf::Clamp(pitch_, minPitch, maxPitch);
  ApplyRotation();
}

eng::Transform* FirstPersonController::View() const {
  if (eng::Transform* h = head.Get()) {
    if (auto* cam = h->gameObject()->GetComponentInChildren<eng::Camera>()) return cam->transform();
    return h;
  }
  return transform();
}

void FirstPersonController::SetLook(float yawDeg, float pitchDeg) {
  yaw_ = WrapDegrees(yawDeg);
  pitch_ = eng::Mathf::Clamp(pitchDeg, minPitch, maxPitch);
  ApplyRotation();
}

void FirstPersonController::LookAt(eng::Vector3 world) {
  eng::Vector3 from = View()->position();
  eng::Vector3 d = world - from;
  float flat = std::sqrt(d.x * d.x + d.z * d.z);
  if (flat < 1e-5f && std::fabs(d.y) < 1e-5f) return;
  // Straight above or below, atan2 has no heading to give, so the present yaw is kept.
  float y = flat < 1e-5f ? yaw_ : std::atan2(d.x, d.z) * eng::Mathf::Rad2Deg;
  // Negated because positive pitch looks down: a point 1 m ahead and 1 m up gives -45.
  float p = -std::atan2(d.y, flat) * eng::Mathf::Rad2Deg;
  SetLook(y, p);
}

void FirstPersonController::Teleport(eng::Vector3 feet, float yawDeg) {
  yaw_ = WrapDegrees(yawDeg);
  transform()->SetPosition(feet);
  if (eng::Rigidbody* b = body.Get()) {
    // The body is moved along with the transform, and its speed cleared so that it does not carry
    // on walking or falling.
    b->SetPosition(feet);
    b->SetVelocity({});
  }
  ApplyRotation();
}

void FirstPersonController::ApplyRotation() {
  eng::Quaternion q = eng::Quaternion::Euler(0, yaw_, 0);
  if (!(q == appliedBody_) || !(transform()->rotation() == q)) {
    if (eng::Rigidbody* b = body.Get()) b->SetRotation(q);
    transform()->SetRotation(q);
    // Read back rather than copied from q, so rounding in the transform is not later taken for an
    // outside turn.
    appliedBody_ = transform()->rotation();
  }
  if (eng::Transform* h = head.Get()) {
    eng::Quaternion hq = eng::Quaternion::Euler(pitch_, 0, 0);
    if (!(h->localRotation() == hq)) h->SetLocalRotation(hq);
  }
}

void FirstPersonController::AdoptOutsideRotation() {
  // The level start (and the office hub) place the rig by its transform; take their heading.
  eng::Quaternion now = transform()->rotation();
  // Only the heading is taken over; the 0.01 degree tolerance ignores rounding.
  if (eng::Quaternion::Angle(now, appliedBody_) > 0.01f) {
    yaw_ = WrapDegrees(now.EulerAngles().y);
    appliedBody_ = now;
  }
}

void FirstPersonController::Update() {
  AdoptOutsideRotation();
  // Cleared before the early returns, so that FixedUpdate stops the walk when input is off.
  move_ = {};
  if (!inputEnabled) return;
  // While the level hides its on-screen controls (a cut-scene), keys and mouse rest too.
  if (UIManager* ui = UIManager::Instance())
    if (eng::CanvasGroup* g = ui->controls.Get(); g && !g->interactable) return;

  eng::Vector2 look;
  if (mouseLookAlways || eng::Input::GetMouseButton(1))
    look += eng::Vector2{eng::Input::GetAxisRaw("Mouse X"), eng::Input::GetAxisRaw("Mouse Y")} *
            mouseSensitivity;
  if (TouchLookArea* area = lookArea.Get()) look += area->TakeDelta() * touchSensitivity;
  // A positive look.y means up, and up is negative pitch, hence the minus.
  if (look.x != 0 || look.y != 0) SetLook(yaw_ + look.x, pitch_ - look.y);

  move_ = {eng::Input::GetAxisRaw("Horizontal"), eng::Input::GetAxisRaw("Vertical")};
  if (TouchJoystick* stick = moveStick.Get()) move_ += stick->value();
  float m = move_.Magnitude();
  // Keys forward and right together give (1, 1), length 1.41, cut to about (0.71, 0.71); a
  // half-pushed stick keeps its lower speed.
  if (m > 1) move_ = move_ / m;
}

void FirstPersonController::FixedUpdate() {
  eng::Rigidbody* b = body.Get();
  if (!b || b->isKinematic) return;
  // Built from yaw alone, so looking down does not slow the walk. At yaw 90, forward is +x.
  eng::Vector3 fwd = eng::Quaternion::Euler(0, yaw_, 0) * eng::Vector3{0, 0, 1};
  eng::Vector3 right = eng::Quaternion::Euler(0, yaw_, 0) * eng::Vector3{1, 0, 0};
  eng::Vector3 want = (right * move_.x + fwd * move_.y) * moveSpeed;
  eng::Vector3 v = b->velocity();
  // Walking sets the horizontal speed outright (no sliding); gravity keeps the vertical one.
  // Standing still, the solver's leftover creep (1e-7 m/s) is left alone: setting it every
  // step kept the body, and everything it touches, from ever falling asleep.
  constexpr float kStill = 1e-3f;
  bool standing = want.x == 0 && want.z == 0 && std::fabs(v.x) < kStill && std::fabs(v.z) < kStill;
  if (!standing && (want.x != v.x || want.z != v.z)) b->SetVelocity({want.x, v.y, want.z});
}

REGISTER_COMPONENT(FirstPersonController)
    .field("head", &FirstPersonController::head)
    .field("body", &FirstPersonController::body)
    .field("moveStick", &FirstPersonController::moveStick)
    .field("lookArea", &FirstPersonController::lookArea)
    .field("moveSpeed", &FirstPersonController::moveSpeed)
    .field("mouseSensitivity", &FirstPersonController::mouseSensitivity)
    .field("touchSensitivity", &FirstPersonController::touchSensitivity)
    .field("minPitch", &FirstPersonController::minPitch)
    .field("maxPitch", &FirstPersonController::maxPitch)
    .field("mouseLookAlways", &FirstPersonController::mouseLookAlways)
    .field("inputEnabled", &FirstPersonController::inputEnabled)
    .op("SetLook", &FirstPersonController::SetLook)
    .op("Teleport", &FirstPersonController::Teleport);
