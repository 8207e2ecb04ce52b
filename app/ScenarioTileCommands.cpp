// Scenario commands and dump fields of tiling, placing and hints: the hint button pressed like a
// finger, the hint markers on show with the gauge, the laid tile places and the waiting targets.
//
//   hint                        # press the level's hint button (fails while it is not pressable)
//   expect hints.shown Marker_Stacks
//   expect tiles.laid 24
//   expect placing.waiting ChairTarget
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "game/interaction/Hint.h"
#include "game/interaction/PlaceableItemTrigger.h"
#include "game/interaction/Tile.h"
#include "game/interaction/TileManager.h"
#include "game/interaction/TileTrigger.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputScript.h"

namespace {

using R = ScenarioRunner::Result;
using Call = ScenarioRunner::Call;
using nlohmann::json;

std::string ObjectPath(const eng::GameObject* go) {
  std::string path;
  for (const eng::GameObject* g = go; g; g = g->parentObject())
    path = path.empty() ? std::string(g->name) : g->name + "/" + path;
  return path;
}

bool Shown(const eng::GameObject* go) { return go && go->activeInHierarchy(); }

void AddShown(json& names, const eng::Ref<eng::GameObject>& m) {
  const eng::GameObject* go = m.Get();
  if (!Shown(go)) return;
  for (const auto& n : names)
    if (n == go->name) return;
  names.push_back(go->name);
}

R HintCommand(Call& c) {
  if (c.calls == 1) {
    Hint* h = eng::FindObjectOfType<Hint>();
    eng::Button* b = h ? h->hintBtn.Get() : nullptr;
    if (!b || !Shown(b->gameObject())) {
      c.error = "hint: the level has no hint button on screen";
      return R::Fail;
    }
    if (!b->IsInteractable()) {
      c.error = "hint: the hint button is not pressable (a showing runs)";
      return R::Fail;
    }
    if (!eng::InputScript::Click(ObjectPath(b->gameObject()))) {
      c.error = "hint: the hint button cannot be clicked";
      return R::Fail;
    }
    return R::Wait;
  }
  return eng::InputScript::busy() ? R::Wait : R::Next;
}

[[maybe_unused]] const bool kRegistered = [] {
  ScenarioRunner::RegisterCommand("hint", 0, 0, "hint  -- press the level's hint button", &HintCommand);

  // "hints": the hint button's state, the gauge, the markers on show and the groups' kinds.
  ScenarioRunner::RegisterDumpField("hints", [](json& v) {
    Hint* h = eng::FindObjectOfType<Hint>();
    if (!h) {
      v = nullptr;
      return;
    }
    v = json::object();
    v["showing"] = h->IsShowing();
    const eng::Button* b = h->hintBtn.Get();
    v["pressable"] = b && b->IsInteractable();
    const eng::Image* f = h->hintFiller.Get();
    v["fill"] = f ? std::round(f->fillAmount * 100) / 100 : 0.0;
    json shown = json::array();
    for (const auto& m : h->hints) AddShown(shown, m);
    for (const auto& g : h->hints_Data)
      for (const auto& m : g.hints) AddShown(shown, m);
    for (const auto& m : h->shownMarkers()) AddShown(shown, m);
    v["shown"] = shown;
    json groups = json::array();
    for (const auto& g : h->hints_Data) groups.push_back(TaskMainEnumName(g.taskMainEnum));
    v["groups"] = groups;
  });

  // "tiles": laid places out of all, the places still highlighted and the stacks still lying.
  ScenarioRunner::RegisterDumpField("tiles", [](json& v) {
    TileManager* tm = TileManager::Instance();
    if (!tm) {
      v = nullptr;
      return;
    }
    v = json::object();
    v["laid"] = tm->LaidCount();
    v["places"] = static_cast<int>(tm->tileHighlighters.size());
    json open = json::array();
    for (const auto& r : tm->tileHighlighters)
      if (const TileTrigger* p = r.Get(); p && !p->laid()) open.push_back(p->gameObject()->name);
    v["open"] = open;
    int stacks = 0;
    for (const Tile* t : eng::FindObjectsOfType<Tile>()) stacks += Shown(t->gameObject()) ? 1 : 0;
    v["stacks"] = stacks;
  });

  // "placing": the placement targets still waiting for their item, by name.
  ScenarioRunner::RegisterDumpField("placing", [](json& v) {
    auto targets = eng::FindObjectsOfType<PlaceableItemTrigger>(true);
    if (targets.empty()) {
      v = nullptr;
      return;
    }
    v = json::object();
    json waiting = json::array();
    for (const PlaceableItemTrigger* t : targets)
      if (Shown(t->gameObject())) waiting.push_back(t->gameObject()->name);
    v["waiting"] = waiting;
  });
  return true;
}();

}  // namespace
