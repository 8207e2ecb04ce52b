/*
 * Spawns a set of small Image objects under this one and moves them by hand each frame. Burst
 * fills pieces_, Update ages, moves and fades each entry and drops the expired ones, and Clear
 * destroys what is left when the object is hidden or a new burst starts.
 */
#include "platform/ui/ConfettiBurst.h"
#include "platform/data/Registry.h"

#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace eng {

void ConfettiBurst::Awake() {
  if (clip && !GetComponent<AudioSource>()) {
    auto* src = gameObject()->AddComponent<AudioSource>();
    // Burst plays the clip itself, so the added source must not start on its own.
    src->playOnAwake = false;
  }
}

void ConfettiBurst::OnEnable() { Burst(); }

void ConfettiBurst::OnDisable() { Clear(); }

void ConfettiBurst::Clear() {
  for (auto& p : pieces_)
    if (GameObject* g = p.go.Get()) GameObject::Destroy(g);
  pieces_.clear();
}

void ConfettiBurst::Burst() {
  // A burst started while another is flying replaces it, so pieces never pile up beyond count.
  Clear();
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int i = 0; i < count; ++i) {
    GameObject* go = GameObject::CreateWith<RectTransform>("Confetti");
    go->layer = gameObject()->layer;
    go->transform()->SetParent(transform(), false);
    auto* rt = static_cast<RectTransform*>(go->transform());
    rt->SetSizeDelta(pieceSize);
    auto* img = go->AddComponent<Image>();
    // Keeps the flying pieces from catching presses meant for the UI beneath them.
    img->raycastTarget = false;
    Piece p;
    p.go = Ref<GameObject>(go);
    // Mostly upwards, fanned out to both sides.
    float a = 3.14159265f * (0.15f + 0.7f * unit(rng_));
    // The angle above spans 27 to 153 degrees; the speed spans half to full, 350 to 700 by
    // default.
    float s = speed * (0.5f + 0.5f * unit(rng_));
    p.vel = {std::cos(a) * s, std::sin(a) * s};
    p.pos = {0, 0};
    p.spin = (unit(rng_) - 0.5f) * 900;
    p.angle = unit(rng_) * 360;
    p.age = 0;
    p.color = colors.empty() ? Color::white() : colors[static_cast<size_t>(i) % colors.size()];
    img->color = p.color;
    rt->SetAnchoredPosition(p.pos);
    pieces_.push_back(p);
  }
  if (clip)
    if (auto* src = GetComponent<AudioSource>()) src->PlayOneShot(clip, volume);
}

void ConfettiBurst::Update() {
  float dt = Time::unscaledDeltaTime;
  for (size_t i = 0; i < pieces_.size();) {
    Piece& p = pieces_[i];
    GameObject* g = p.go.Get();
    p.age += dt;
    // Testing age before the fade below also means a lifetime of zero removes the piece before
    // anything divides by it.
    if (!g || p.age >= lifetime) {
      if (g) GameObject::Destroy(g);
      // The last piece fills the gap and i stays put, so the moved piece is still updated this
      // frame.
      pieces_[i] = pieces_.back();
      pieces_.pop_back();
      continue;
    }
    p.vel.y -= gravity * dt;
    p.pos = p.pos + p.vel * dt;
    p.angle += p.spin * dt;
    auto* rt = static_cast<RectTransform*>(g->transform());
    rt->SetAnchoredPosition(p.pos);
    rt->SetLocalRotation(Quaternion::Euler(0, 0, p.angle));
    if (auto* img = g->GetComponent<Image>()) {
      // Starts from the stored colour, not the image's current one, so the fade does not compound.
      // With a lifetime of 1.6, age 1.2 gives 3 * 0.25 = 0.75 of the alpha.
      Color c = p.color;
      c.a *= std::min(1.0f, 3.0f * (1.0f - p.age / lifetime));  // fades over the last third
      img->color = c;
    }
    ++i;
  }
}

REGISTER_COMPONENT(ConfettiBurst)
    .field("count", &ConfettiBurst::count)
    .field("lifetime", &ConfettiBurst::lifetime)
    .field("speed", &ConfettiBurst::speed)
    .field("gravity", &ConfettiBurst::gravity)
    .field("pieceSize", &ConfettiBurst::pieceSize)
    .field("colors", &ConfettiBurst::colors)
    .field("clip", &ConfettiBurst::clip)
    .field("volume", &ConfettiBurst::volume)
    .op("Burst", &ConfettiBurst::Burst);

}  // namespace eng
