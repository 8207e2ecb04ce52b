// Scenario commands and dump fields of painting and washing: a sweep of the view across an
// object's face with the action held, the painted share, the dirt left on each washable surface
// and the fill gauge.
//
//   sweep Room/WallNorth 8        # rows across the wall's face for 8 s of game time, action held
//   sweep Room/WallNorth 4 0.5    # only the upper half of the rows
//   expect paint.done true
//   expect washing.left 0
//   wait-until gauge.shown false
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "game/flow/GameManager.h"
#include "game/interaction/Filler.h"
#include "game/interaction/MeshData.h"
#include "game/interaction/TotalPaintables_.h"
#include "game/player/BrushInput.h"
#include "game/player/FirstPersonController.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/paint/PaintBrush.h"
#include "platform/physics/Collider.h"

namespace {

using R = ScenarioRunner::Result;
using Call = ScenarioRunner::Call;
using nlohmann::json;

FirstPersonController* Player() {
  if (GameManager* gm = GameManager::Instance())
    if (eng::Transform* p = gm->player.Get())
      if (auto* c = p->GetComponent<FirstPersonController>()) return c;
  return eng::FindObjectOfType<FirstPersonController>();
}

// One sweep at a time: the raster of points across the face and how far along it the view is.
struct Sweep {
  std::vector<eng::Vector3> points;
  std::vector<float> along;  // path length up to each point
  float seconds = 6;
  float elapsed = 0;
} sweep;

bool FaceOf(eng::GameObject* go, eng::Vector3 eye, float share, Sweep& s) {
  bool any = false;
  eng::Bounds b;
  for (eng::Collider* c : go->GetComponentsInChildren<eng::Collider>()) {
    if (c->isTrigger || !c->enabled()) continue;
    eng::Bounds cb = c->bounds();
    if (!any) b = cb;
    else {
      b.Encapsulate(cb.min());
      b.Encapsulate(cb.max());
    }
    any = true;
  }
  if (!any) return false;
  float e[3] = {b.extents.x, b.extents.y, b.extents.z};
  int k = e[0] <= e[1] && e[0] <= e[2] ? 0 : (e[1] <= e[2] ? 1 : 2);  // the thin axis is the normal
  // The face's own axes: across (u) and down the rows (v); y runs down the rows on upright faces.
  int u = k == 0 ? 2 : 0, v = k == 1 ? 2 : 1;
  float c[3] = {b.center.x, b.center.y, b.center.z};
  float eyeK = k == 0 ? eye.x : (k == 1 ? eye.y : eye.z);
  float faceK = c[k] + (eyeK >= c[k] ? e[k] : -e[k]);
  // Rows a quarter metre apart, kept a little inside the edges.
  const float inset = std::min(0.1f, std::min(e[u], e[v]) * 0.3f);
  int rows = std::max(2, static_cast<int>(std::ceil((2 * e[v] - 2 * inset) / 0.22f)) + 1);
  s.points.clear();
  s.along.clear();
  const int done = std::max(1, static_cast<int>(std::ceil(rows * share - 1e-4f)));
  for (int r = 0; r < done; ++r) {
    float vv = c[v] + e[v] - inset - (2 * e[v] - 2 * inset) * r / (rows - 1);
    for (int side = 0; side < 2; ++side) {
      bool forward = (r % 2 == 0) == (side == 0);
      float uu = c[u] + (forward ? -1 : 1) * (e[u] - inset);
      float p[3];
      p[k] = faceK;
      p[u] = uu;
      p[v] = vv;
      s.points.push_back({p[0], p[1], p[2]});
    }
  }
  float len = 0;
  for (size_t i = 0; i < s.points.size(); ++i) {
    if (i) len += eng::Vector3::Distance(s.points[i - 1], s.points[i]);
    s.along.push_back(len);
  }
  return len > 0;
}

eng::Vector3 PointAt(const Sweep& s, float t) {
  float d = std::clamp(t, 0.0f, 1.0f) * s.along.back();
  for (size_t i = 1; i < s.points.size(); ++i)
    if (d <= s.along[i]) {
      float seg = s.along[i] - s.along[i - 1];
      float f = seg > 0 ? (d - s.along[i - 1]) / seg : 0;
      return eng::Vector3::Lerp(s.points[i - 1], s.points[i], f);
    }
  return s.points.back();
}

R SweepCommand(Call& c) {
  FirstPersonController* fpc = Player();
  if (c.calls == 1) {
    eng::GameObject* target = eng::GameObject::Find(c.args[1]);
    if (!target || !fpc) {
      c.error = !target ? "sweep: no active object \"" + c.args[1] + "\"" : "sweep: the scene has no player rig";
      return R::Fail;
    }
    sweep.seconds = 6;
    float share = 1;
    if (c.args.size() > 3) {
      try {
        share = std::stof(c.args[3]);
      } catch (...) {
        share = -1;
      }
      if (!(share > 0) || share > 1) {
        c.error = "sweep: not a share of the rows (0..1): " + c.args[3];
        return R::Fail;
      }
    }
    if (c.args.size() > 2) {
      try {
        sweep.seconds = std::stof(c.args[2]);
      } catch (...) {
        sweep.seconds = -1;
      }
      if (!(sweep.seconds > 0) || sweep.seconds > 600) {
        c.error = "sweep: not a time in seconds (0..600): " + c.args[2];
        return R::Fail;
      }
    }
    eng::Transform* view = fpc->View();
    if (!FaceOf(target, view ? view->position() : fpc->transform()->position(), share, sweep)) {
      c.error = "sweep: \"" + c.args[1] + "\" has no collider to sweep across";
      return R::Fail;
    }
    sweep.elapsed = 0;
    fpc->LookAt(sweep.points.front());
    BrushInput::SetScriptedHold(true);
    return R::Wait;
  }
  sweep.elapsed += eng::Time::deltaTime;
  float t = sweep.elapsed / sweep.seconds;
  if (fpc) fpc->LookAt(PointAt(sweep, t));
  if (t < 1) return R::Wait;
  BrushInput::SetScriptedHold(false);
  return R::Next;
}

std::string ObjectPath(const eng::GameObject* go) {
  std::string path;
  for (const eng::GameObject* g = go; g; g = g->parentObject()) path = path.empty() ? std::string(g->name) : g->name + "/" + path;
  return path;
}

[[maybe_unused]] const bool kRegistered = [] {
  ScenarioRunner::RegisterCommand(
      "sweep", 1, 3, "sweep PATH [SECONDS [SHARE]]  -- move the view across an object's face in rows, the action held", &SweepCommand);

  // "paint": the level's painted share and whether it reached its goal; null without painting.
  ScenarioRunner::RegisterDumpField("paint", [](json& v) {
    TotalPaintables_* t = eng::FindObjectOfType<TotalPaintables_>();
    if (!t) {
      v = nullptr;
      return;
    }
    v = json{{"currentPaintVal", t->currentPaintVal},
             {"goal", t->totalPercentageToGain},
             {"done", t->currentPaintVal >= static_cast<float>(t->totalPercentageToGain)},
             {"totalsKnown", t->totalsKnown()}};
  });
  // "washing": every washable surface with the dirt it has left, and how many are unfinished.
  ScenarioRunner::RegisterDumpField("washing", [](json& v) {
    auto surfaces = eng::FindObjectsOfType<MeshData>();
    if (surfaces.empty()) {
      v = nullptr;
      return;
    }
    json list = json::array();
    int left = 0;
    for (MeshData* m : surfaces) {
      left += m->isTaskCompleted ? 0 : 1;
      list.push_back({{"name", ObjectPath(m->gameObject())},
                      {"remaining", m->RemainingPercentage()},
                      {"finished", m->isTaskCompleted}});
    }
    v = json{{"surfaces", list}, {"left", left}};
  });
  // "gauge": the fill gauge shown and its fill; null without one.
  ScenarioRunner::RegisterDumpField("gauge", [](json& v) {
    Filler* f = eng::FindObjectOfType<Filler>(true);
    if (!f) {
      v = nullptr;
      return;
    }
    eng::Image* img = f->filler.Get();
    v = json{{"shown", f->gameObject()->activeInHierarchy()},
             {"fill", img ? std::round(img->fillAmount * 100) / 100 : 0.0f}};
  });
  // "brushes": names of the brushes ready (tool out) and painting.
  ScenarioRunner::RegisterDumpField("brushes", [](json& v) {
    json ready = json::array(), painting = json::array();
    for (eng::PaintBrush* b : eng::FindObjectsOfType<eng::PaintBrush>()) {
      if (!b->isActiveAndEnabled()) continue;
      ready.push_back(b->gameObject()->name);
      if (b->painting) painting.push_back(b->gameObject()->name);
    }
    v = json{{"ready", ready}, {"painting", painting}};
  });
  return true;
}();

}  // namespace
