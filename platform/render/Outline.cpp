#include "platform/render/Outline.h"

#include <algorithm>

namespace eng {

namespace {

std::vector<Outline*>& Enabled() {
  static std::vector<Outline*>& v = *new std::vector<Outline*>();  // never destroyed: see Engine::Shutdown
  return v;
}

void Forget(Outline* o) {
  auto& v = Enabled();
  v.erase(std::remove(v.begin(), v.end(), o), v.end());
}

}  // namespace

const std::vector<Outline*>& Outline::all() { return Enabled(); }

void Outline::OnEnable() {
  auto& v = Enabled();
  if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}
void Outline::OnDisable() { Forget(this); }
void Outline::OnDestroy() { Forget(this); }

REGISTER_ENUM(OutlineMode, {{"OutlineAll", OutlineMode::OutlineAll},
                            {"OutlineVisible", OutlineMode::OutlineVisible}});

REGISTER_COMPONENT(Outline)
    .field("outlineMode", &Outline::outlineMode)
    .field("outlineColor", &Outline::outlineColor)
    .field("outlineWidth", &Outline::outlineWidth);

}  // namespace eng
