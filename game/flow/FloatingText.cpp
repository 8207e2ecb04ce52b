/*
 * Awake finds the text mesh, Start notes the time and schedules the object's destruction, and
 * Update rewrites colour and facing every frame.
 */
#include "game/flow/FloatingText.h"

#include "platform/data/Registry.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

void FloatingText::Awake() {
  // A mesh assigned in scene data takes precedence over the search.
  if (!textMesh) textMesh = GetComponent<eng::TextMesh>();
}

void FloatingText::Start() {
  timeTemp = eng::Time::time;
  eng::GameObject::Destroy(gameObject(), LifeTime);
}

void FloatingText::Update() {
  float now = eng::Time::time;
  // Started at 10 with a LifeTime of 3, the fade begins at 12, and at 12.5 alpha is 0.5. A
  // LifeTime below 1 starts already partly transparent.
  if (FadeEnd && now >= timeTemp + LifeTime - 1) alpha = timeTemp + LifeTime - now;
  if (eng::TextMesh* tm = textMesh.Get()) tm->color = eng::Color(TextColor.r, TextColor.g, TextColor.b, alpha);
  if (eng::Camera* cam = eng::Camera::current()) {
    // Points from the camera to the text, so the text's forward axis faces away from the viewer.
    eng::Vector3 dir = (transform()->position() - cam->transform()->position()).Normalized();
    // With the text exactly at the camera there is no direction to face, so the rotation is kept.
    if (dir.SqrMagnitude() > 0) transform()->SetRotation(eng::Quaternion::LookRotation(dir));
  }
}

void FloatingText::SetText(std::string text) {
  if (eng::TextMesh* tm = textMesh.Get()) tm->text = std::move(text);
}

REGISTER_COMPONENT(FloatingText)
    .field("textMesh", &FloatingText::textMesh)
    .field("LifeTime", &FloatingText::LifeTime)
    .field("FadeEnd", &FloatingText::FadeEnd)
    .field("TextColor", &FloatingText::TextColor)
    .field("alpha", &FloatingText::alpha)
    .op("SetText", &FloatingText::SetText);
