/*
 * Polls the watched string in LateUpdate and, when it differs from the last one seen, restarts a
 * scale punch and plays the clip. OnEnable records the current string first, so a change made
 * while disabled causes no pulse. Awake's stored scale is the base for each punch.
 */
#include "platform/ui/TextPulse.h"
#include "platform/data/Registry.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"

namespace eng {

void TextPulse::Awake() {
  rest_ = transform()->localScale();
  if (clip && !GetComponent<AudioSource>()) {
    auto* src = gameObject()->AddComponent<AudioSource>();
    src->playOnAwake = false;
  }
}

void TextPulse::OnEnable() {
  // Whatever it shows when it appears is its starting text, not a change.
  const Text* t = text ? text.Get() : GetComponent<Text>();
  seen_ = t ? t->text() : std::string();
  haveSeen_ = t != nullptr;
}

void TextPulse::LateUpdate() {
  const Text* t = text ? text.Get() : GetComponent<Text>();
  if (!t) return;
  // No Text was found on enable, so the first string found later also counts as the starting one.
  if (!haveSeen_) {
    seen_ = t->text();
    haveSeen_ = true;
    return;
  }
  if (t->text() == seen_) return;
  seen_ = t->text();
  Pulse();
}

void TextPulse::Pulse() {
  ++pulses_;
  Transform* tr = transform();
  // A punch cut short leaves the scale in mid-swing; without the reset the next would start from
  // there.
  Tween::Kill(tr);
  tr->SetLocalScale(rest_);
  Tween::PunchScale(tr, punch, duration, 6, 0.5f);
  if (clip)
    if (auto* src = GetComponent<AudioSource>()) src->PlayOneShot(clip, volume);
}

REGISTER_COMPONENT(TextPulse)
    .field("text", &TextPulse::text)
    .field("punch", &TextPulse::punch)
    .field("duration", &TextPulse::duration)
    .field("clip", &TextPulse::clip)
    .field("volume", &TextPulse::volume);

}  // namespace eng
