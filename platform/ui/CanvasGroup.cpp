#include "platform/ui/CanvasGroup.h"

#include "platform/core/GameObject.h"

namespace eng {

namespace {

// Visits the enabled groups from `go` up, stopping after one that ignores its parents.
template <class F>
void ForGroups(const GameObject* go, F&& f) {
  for (const GameObject* g = go; g; g = g->parentObject()) {
    bool stop = false;
    for (auto& c : g->components())
      if (auto* cg = dynamic_cast<const CanvasGroup*>(c.get()); cg && cg->enabled()) {
        if (!f(*cg)) return;
        if (cg->ignoreParentGroups) stop = true;
      }
    if (stop) return;
  }
}

}  // namespace

float CanvasGroup::GroupAlpha(const GameObject* go) {
  float a = 1;
  ForGroups(go, [&](const CanvasGroup& g) {
    a *= g.alpha;
    return true;
  });
  return a;
}

bool CanvasGroup::GroupsAllowInteraction(const GameObject* go) {
  bool ok = true;
  ForGroups(go, [&](const CanvasGroup& g) { return ok = g.interactable; });
  return ok;
}

bool CanvasGroup::GroupsBlockRaycasts(const GameObject* go) {
  bool ok = true;
  ForGroups(go, [&](const CanvasGroup& g) { return ok = g.blocksRaycasts; });
  return ok;
}

REGISTER_COMPONENT(CanvasGroup)
    .field("alpha", &CanvasGroup::alpha)
    .field("interactable", &CanvasGroup::interactable)
    .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
    .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);

}  // namespace eng
