// Scenario commands and dump fields of cut-scenes and the slot board:
//
//   drag Board/Cards/Drummer Board/Slots/Slot1   # drag a card onto a slot with a finger
//   expect timeline.clock "00:05 / 00:12"
//   expect board.slots.0.card Drummer
#include <string>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "game/flow/Dragger.h"
#include "game/flow/Dropper.h"
#include "game/flow/SpManager.h"
#include "game/flow/TimelineController.h"
#include "game/flow/TimelineManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputScript.h"
#include "platform/render/Volume.h"
#include "platform/timeline/Animator.h"
#include "platform/timeline/PlayableDirector.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

using R = ScenarioRunner::Result;
using Call = ScenarioRunner::Call;
using nlohmann::json;

// Starts the drag on the first call and then holds the script until the scripted input is idle, so
// the next line sees the board after the release.
R DragCommand(Call& c) {
  if (c.calls == 1) {
    if (!eng::InputScript::DragPath(c.args[1], c.args[2], 24)) {
      c.error = "drag: " + c.args[1] + " or " + c.args[2] + " is not a UI element on screen";
      return R::Fail;
    }
    // Waits whatever the input script's state, which gives it at least one frame before busy is
    // asked.
    return R::Wait;
  }
  return eng::InputScript::busy() ? R::Wait : R::Next;
}

json TimelineDump() {
  TimelineManager* tm = TimelineManager::Instance();
  if (!tm) return nullptr;
  json v = {{"playing", tm->IsTimelinePlaying}};
  TimelineController* c = tm->currentTimelineController.Get();
  eng::PlayableDirector* d = c ? c->director.Get() : nullptr;
  // Without a director these keys are left out; DumpValue answers null for a missing key, so
  // scripts need no special case.
  if (d) {
    v["name"] = d->playableAsset.name;
    v["time"] = d->time;
    v["duration"] = d->duration();
    v["directorPlaying"] = d->state() == eng::PlayState::Playing;
  }
  if (eng::Text* t = tm->timelineDurationText.Get()) v["clock"] = t->text();
  if (eng::GameObject* b = tm->displaySkipBtn.Get()) v["skipShown"] = b->activeInHierarchy();
  if (eng::Volume* vol = tm->timelineVolume.Get()) v["volumeWeight"] = vol->weight;
  return v;
}

json BoardDump() {
  SpManager* sp = SpManager::Instance();
  if (!sp) return nullptr;
  json cards = json::array();
  for (Dragger* d : eng::FindObjectsOfType<Dragger>(true)) {
    eng::Vector3 p = d->transform()->localPosition();
    // atStart allows less than half a unit of drift in x and in y and ignores z: 0.4 off still
    // counts, 0.5 does not.
    cards.push_back({{"name", d->gameObject()->name},
                     {"shown", d->gameObject()->activeInHierarchy()},
                     {"canDrag", d->CanDrag()},
                     {"atStart", std::abs(p.x - d->defaultPos.x) < 0.5f && std::abs(p.y - d->defaultPos.y) < 0.5f}});
  }
  json slots = json::array();
  // Slot numbers in a path follow the order of this search, and each entry carries its name for
  // telling them apart.
  for (Dropper* s : eng::FindObjectsOfType<Dropper>(true)) {
    Dragger* card = s->dragger.Get();
    eng::AudioSource* a = s->_audioSource.Get();
    eng::Animator* anim = s->currentAnimator.Get();
    // An empty reference is written as null, so "expect board.slots.0.card null" tests for an
    // empty slot; playing and panel turn false instead.
    slots.push_back({{"name", s->gameObject()->name},
                     {"card", card ? json(card->gameObject()->name) : json(nullptr)},
                     {"playing", a && a->isPlaying()},
                     {"muted", s->muted()},
                     {"clip", a && a->clip ? json(a->clip->name) : json(nullptr)},
                     {"animation", anim && anim->runtimeAnimatorController ? json(anim->runtimeAnimatorController->name)
                                                                            : json(nullptr)},
                     {"panel", s->settingPanel && s->settingPanel->activeInHierarchy()}});
  }
  // In spite of its name, draggers refers to slots (Dropper), so this list holds slot names and
  // not card names; references that give no object are skipped.
  json filled = json::array();
  for (const eng::Ref<Dropper>& r : sp->draggers)
    if (Dropper* d = r.Get()) filled.push_back(d->gameObject()->name);
  return {{"cards", cards}, {"slots", slots}, {"filled", filled}};
}

[[maybe_unused]] const bool kRegistered = [] {
  ScenarioRunner::RegisterCommand("drag", 2, 2, "drag FROM TO  -- drag one UI element onto another with a finger",
                                  &DragCommand);
  // The lookups run at each dump, not here at registration, so a change of scene is followed and a
  // level without the manager gives null.
  ScenarioRunner::RegisterDumpField("timeline", [](json& v) { v = TimelineDump(); });
  ScenarioRunner::RegisterDumpField("board", [](json& v) { v = BoardDump(); });
  return true;
}();

}  // namespace
