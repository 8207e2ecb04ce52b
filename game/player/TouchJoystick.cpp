/*
 * Turns one finger's position on the stick into a direction vector. A press claims the stick by
 * storing its pointer id, drags with that id update value_ and the knob, and Release resets
 * everything on lift, on disable or when a drag finds the controls taking no input.
 */
#include "game/player/TouchJoystick.h"

#include "platform/data/Registry.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

eng::Vector2 TouchJoystick::value() const {
  // Longer directions pass unscaled: with a dead zone of 0.1, 0.05 reads as zero but 0.2 stays
  // 0.2.
  return value_.Magnitude() < deadZone ? eng::Vector2{} : value_;
}

void TouchJoystick::OnPointerDown(eng::PointerEventData& e) {
  // A faded-out control group (cut-scenes) takes no input.
  if (!eng::CanvasGroup::GroupsAllowInteraction(gameObject())) return;
  pointerId_ = e.pointerId;
  Follow(e.position);
}

void TouchJoystick::OnDrag(eng::PointerEventData& e) {
  if (e.pointerId != pointerId_) return;
  if (!eng::CanvasGroup::GroupsAllowInteraction(gameObject())) {
    Release();
    return;
  }
  Follow(e.position);
}

void TouchJoystick::OnPointerUp(eng::PointerEventData& e) {
  if (e.pointerId == pointerId_) Release();
}

void TouchJoystick::OnDisable() { Release(); }

void TouchJoystick::Follow(eng::Vector2 screen) {
  auto* rt = dynamic_cast<eng::RectTransform*>(transform());
  if (!rt) return;
  eng::Rect r = rt->ScreenRect();
  // At least 1, so an empty rect does not divide by zero.
  float radius = std::max(1.0f, std::min(r.width, r.height) * 0.5f);
  eng::Vector2 centre = rt->ScreenCenter();
  eng::Vector2 d = (screen - centre) / radius;
  float m = d.Magnitude();
  // At radius 100, a finger 50 pixels right gives (0.5, 0); 250 pixels right is cut to (1, 0).
  if (m > 1) d = d / m;
  value_ = d;
  if (eng::Transform* h = handle.Get()) {
    // The handle lives in the stick's local units; scale the unit direction by half the rect.
    eng::Vector2 half = rt->size() * 0.5f;
    h->SetLocalPosition({d.x * half.x, d.y * half.y, 0});
  }
}

void TouchJoystick::Release() {
  pointerId_ = kNone;
  value_ = {};
  if (eng::Transform* h = handle.Get()) h->SetLocalPosition({0, 0, 0});
}

REGISTER_COMPONENT(TouchJoystick)
    .field("handle", &TouchJoystick::handle)
    .field("deadZone", &TouchJoystick::deadZone);
