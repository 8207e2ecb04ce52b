#include "platform/ui/CanvasGroup.h"

#include "platform/data/Registry.h"

#include <algorithm>
#include <vector>

#include "platform/core/GameObject.h"

namespace eng {

namespace {

// Every group in existence; there are few, so a walk up the parents compares pointers
// against this list instead of casting every component of every parent.
std::vector<const CanvasGroup*>& All() {
  static std::vector<const CanvasGroup*>& v = *new std::vector<const CanvasGroup*>();  // never destroyed: see Engine::Shutdown
  return v;
}

// Visits the enabled groups from `go` up, stopping after one that ignores its parents.
template <class F>
void ForGroups(const GameObject* go, F&& f) {
  const auto& all = All();
  if (all.empty()) return;
  for (const GameObject* g = go; g; g = g->parentObject()) {
    bool stop = false;
    // In component order, like a walk over the object's components.
    for (auto& c : g->components()) {
      const Component* comp = c.get();
      bool isGroup = false;
      for (const CanvasGroup* cg : all)
        if (static_cast<const Component*>(cg) == comp) {
          isGroup = true;
          break;
        }
      if (!isGroup) continue;
      auto* cg = static_cast<const CanvasGroup*>(comp);
      if (!cg->enabled()) continue;
      if (!f(*cg)) return;
      if (cg->ignoreParentGroups) stop = true;
    }
    if (stop) return;
  }
}

}  // namespace

CanvasGroup::CanvasGroup() { All().push_back(this); }

CanvasGroup::~CanvasGroup() {
  auto& v = All();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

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
