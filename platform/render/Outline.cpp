/*
 * Tracks the enabled outlines in one shared list, which OnEnable joins and both OnDisable and
 * OnDestroy leave, and registers the component's fields and mode names for scene data.
 */
#include "platform/render/Outline.h"

#include "platform/data/Registry.h"

#include <algorithm>
#include "platform/core/EnabledList.h"

namespace eng {

namespace {

// The list lives on the heap and is not freed, so an outline destroyed late in program exit can
// still remove itself.
EnabledList<Outline>& Enabled() {
  static EnabledList<Outline>& v = *new EnabledList<Outline>();  // never destroyed: see Engine::Shutdown
  return v;
}

void Forget(Outline* o) {
  Enabled().Remove(o);
}

}  // namespace

const std::vector<Outline*>& Outline::all() { return Enabled().items(); }

void Outline::OnEnable() {
  Enabled().Add(this);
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
