#include "app/ScenarioRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "game/flow/CameraManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/UIManager.h"
#include "game/interaction/ActionBtn.h"
#include "game/interaction/PhysicsPickup.h"
#include "game/interaction/TaskManager.h"
#include "game/interaction/TaskUIData.h"
#include "game/player/FirstPersonController.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Log.h"
#include "platform/data/Inspect.h"
#include "platform/data/Registry.h"
#include "platform/input/InputScript.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Text.h"

using nlohmann::json;

// [SECTION] tables

namespace {

struct CommandEntry {
  int minArgs = 0;
  int maxArgs = 0;
  std::string usage;
  ScenarioRunner::CommandFn fn;
};

struct Tables {
  std::map<std::string, CommandEntry> commands;
  // Dump fields keep their registration order, so dump lines read the same in every run.
  std::vector<std::pair<std::string, ScenarioRunner::DumpFn>> dump;
};

void AddBuiltins(Tables& t);
void AddLevelCommands(Tables& t);

Tables& T() {
  static Tables t;
  static bool built = false;
  if (!built) {
    built = true;
    AddBuiltins(t);
    AddLevelCommands(t);
  }
  return t;
}

void Put(Tables& t, const std::string& name, int minArgs, int maxArgs, const std::string& usage,
         ScenarioRunner::CommandFn fn) {
  t.commands[name] = CommandEntry{minArgs, maxArgs, usage, std::move(fn)};
}

void PutDump(Tables& t, const std::string& key, ScenarioRunner::DumpFn fn) {
  for (auto& [k, f] : t.dump)
    if (k == key) {
      f = std::move(fn);
      return;
    }
  t.dump.emplace_back(key, std::move(fn));
}

bool ParseDouble(const std::string& s, double& out) {
  try {
    size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}

bool ParseInt(const std::string& s, long long& out) {
  try {
    size_t used = 0;
    out = std::stoll(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}

// A dump value as scripts write it: strings bare, everything else as JSON.
std::string ValueText(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  return v.dump();
}

// A dump value matches a script's word when its text is the word, or, for a list, when one of
// its elements matches ("expect panels resultImg").
// Numbers compare as numbers, so 60 matches 60.0.
bool MatchesOne(const json& v, const std::string& word) {
  if (ValueText(v) == word) return true;
  double w = 0;
  return v.is_number() && ParseDouble(word, w) && v.get<double>() == w;
}

bool Matches(const json& v, const std::string& word) {
  if (v.is_array()) {
    for (const json& e : v)
      if (MatchesOne(e, word)) return true;
    return false;
  }
  return MatchesOne(v, word);
}

// [SECTION] built-in commands (engine-level; the level commands are further down)

void AddBuiltins(Tables& t) {
  using R = ScenarioRunner::Result;
  using Call = ScenarioRunner::Call;

  Put(t, "wait", 1, 1, "wait SECONDS  -- game time; stalls while the game's time is stopped",
      [](Call& c) {
        double s = 0;
        if (!ParseDouble(c.args[1], s) || s < 0) {
          c.error = "wait: not a number of seconds: " + c.args[1];
          return R::Fail;
        }
        if (c.calls == 1) c.scratch = eng::Time::timeD + s;
        // A small margin keeps float frame steps from adding one more frame.
        return eng::Time::timeD + 1e-9 >= c.scratch ? R::Next : R::Wait;
      });
  Put(t, "wait-real", 1, 1, "wait-real SECONDS  -- real time; goes on while the game is stopped",
      [](Call& c) {
        double s = 0;
        if (!ParseDouble(c.args[1], s) || s < 0) {
          c.error = "wait-real: not a number of seconds: " + c.args[1];
          return R::Fail;
        }
        if (c.calls == 1) c.scratch = eng::Time::realtimeD + s;
        return eng::Time::realtimeD + 1e-9 >= c.scratch ? R::Next : R::Wait;
      });
  Put(t, "wait-frames", 1, 1, "wait-frames N  -- let N frames run", [](Call& c) {
    long long n = 0;
    if (!ParseInt(c.args[1], n) || n < 0) {
      c.error = "wait-frames: not a frame count: " + c.args[1];
      return R::Fail;
    }
    return c.calls > n ? R::Next : R::Wait;
  });
  Put(t, "wait-until", 2, 3,
      "wait-until PATH VALUE [SECONDS]  -- until a dump value matches or a list holds it (default "
      "limit 30 s of real time)",
      [](Call& c) {
        double limit = 30;
        if (c.args.size() > 3 && (!ParseDouble(c.args[3], limit) || limit < 0)) {
          c.error = "wait-until: not a number of seconds: " + c.args[3];
          return R::Fail;
        }
        if (c.calls == 1) c.scratch = eng::Time::realtimeD + limit;
        json v = ScenarioRunner::DumpValue(c.args[1]);
        if (Matches(v, c.args[2])) return R::Next;
        if (eng::Time::realtimeD >= c.scratch) {
          c.error = "wait-until: " + c.args[1] + " is still " + ValueText(v) + ", not " + c.args[2];
          return R::Fail;
        }
        return R::Wait;
      });
  Put(t, "expect", 2, 2, "expect PATH VALUE  -- fail unless the dump value matches (or the list holds it)", [](Call& c) {
    json v = ScenarioRunner::DumpValue(c.args[1]);
    if (Matches(v, c.args[2])) return R::Next;
    c.error = "expect: " + c.args[1] + " is " + ValueText(v) + ", not " + c.args[2];
    return R::Fail;
  });
  Put(t, "dump", 0, 0, "dump  -- print one JSON line with the state of the level", [](Call& c) {
    c.runner.Print(ScenarioRunner::Dump().dump());
    return R::Next;
  });
  Put(t, "echo", 0, -1, "echo TEXT...  -- print the words", [](Call& c) {
    std::string s;
    for (size_t i = 1; i < c.args.size(); ++i) s += (i > 1 ? " " : "") + c.args[i];
    c.runner.Print(s);
    return R::Next;
  });
  Put(t, "quit", 0, 0, "quit  -- end the script here", [](Call& c) {
    c.runner.RequestQuit();
    return R::Next;
  });

  PutDump(t, "time", [](json& v) { v = eng::Time::timeD; });
  PutDump(t, "frame", [](json& v) { v = eng::Time::frameCount; });
  PutDump(t, "timeScale", [](json& v) { v = eng::Time::timeScale; });
}

}  // namespace

// [SECTION] script parsing

std::vector<std::string> SplitScenarioLine(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool inQuotes = false, have = false;
  for (char ch : line) {
    if (inQuotes) {
      if (ch == '"') inQuotes = false;
      else cur += ch;
      continue;
    }
    if (ch == '#') break;
    if (ch == '"') {
      inQuotes = true;
      have = true;
    } else if (ch == ' ' || ch == '\t' || ch == '\r') {
      if (have) out.push_back(cur);
      cur.clear();
      have = false;
    } else {
      cur += ch;
      have = true;
    }
  }
  if (have) out.push_back(cur);
  return out;
}

ScenarioRunner::ScenarioRunner() {
  T();
  logListener_ = eng::Log::AddListener([this](eng::LogLevel, std::string_view l) {
    std::lock_guard<std::mutex> lock(logMutex_);
    log_.emplace_back(l);
  });
}

std::vector<std::string> ScenarioRunner::LogLines() const {
  std::lock_guard<std::mutex> lock(logMutex_);
  return log_;
}

ScenarioRunner::~ScenarioRunner() { eng::Log::RemoveListener(logListener_); }

bool ScenarioRunner::LoadFile(const std::string& path, std::string& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = path + ": cannot open the script";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return LoadText(ss.str(), path, err);
}

bool ScenarioRunner::LoadText(const std::string& text, const std::string& name, std::string& err) {
  std::vector<Line> lines;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    auto words = SplitScenarioLine(raw);
    if (words.empty()) continue;
    auto it = T().commands.find(words[0]);
    std::string where = name + ":" + std::to_string(number) + ": ";
    if (it == T().commands.end()) {
      err = where + "unknown command \"" + words[0] + "\"";
      return false;
    }
    int n = static_cast<int>(words.size()) - 1;
    const CommandEntry& e = it->second;
    if (n < e.minArgs || (e.maxArgs >= 0 && n > e.maxArgs)) {
      err = where + "usage: " + e.usage;
      return false;
    }
    lines.push_back(Line{number, std::move(words)});
  }
  lines_ = std::move(lines);
  {
    std::lock_guard<std::mutex> lock(logMutex_);
    log_.clear();
  }
  scriptName_ = name;
  pc_ = 0;
  calls_ = 0;
  finished_ = lines_.empty();
  exitCode_ = 0;
  failure_.clear();
  quit_ = false;
  return true;
}

void ScenarioRunner::BeforeFrame() {
  // A script that keeps answering Next without end would hang the frame; no real one runs
  // anywhere near this many commands in one frame.
  for (int guard = 0; guard < 100000 && !finished_; ++guard) {
    if (quit_ || pc_ >= lines_.size()) {
      finished_ = true;
      return;
    }
    const Line& line = lines_[pc_];
    auto it = T().commands.find(line.args[0]);
    Call call{*this, line.args, line.number, ++calls_, scratch_, {}};
    Result r = Result::Fail;
    if (it == T().commands.end()) {
      call.error = "unknown command \"" + line.args[0] + "\"";
    } else {
      try {
        r = it->second.fn(call);
      } catch (const std::exception& e) {
        call.error = std::string("command threw: ") + e.what();
        r = Result::Fail;
      }
    }
    scratch_ = call.scratch;
    if (r == Result::Wait) return;
    if (r == Result::Fail) {
      failure_ = scriptName_ + ":" + std::to_string(line.number) + ": " +
                 (call.error.empty() ? line.args[0] + " failed" : call.error);
      std::fprintf(stderr, "scenario: %s\n", failure_.c_str());
      exitCode_ = 1;
      finished_ = true;
      return;
    }
    ++pc_;
    calls_ = 0;
    scratch_ = 0;
  }
}

void ScenarioRunner::Print(const std::string& line) const {
  if (output_) {
    output_(line);
  } else {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
}

json ScenarioRunner::Dump() {
  json out = json::object();
  for (auto& [key, fn] : T().dump) {
    json v;
    try {
      fn(v);
    } catch (const std::exception& e) {
      v = std::string("error: ") + e.what();
    }
    out[key] = std::move(v);
  }
  return out;
}

json ScenarioRunner::DumpValue(const std::string& path) {
  if (!path.empty() && path[0] == '@') {
    json v;
    std::string err;
    if (!eng::data::InspectPath(path.substr(1), v, err)) return nullptr;
    return v;
  }
  json d = Dump();
  const json* cur = &d;
  std::stringstream ss(path);
  std::string part;
  while (std::getline(ss, part, '.')) {
    if (cur->is_object()) {
      auto it = cur->find(part);
      if (it == cur->end()) return nullptr;
      cur = &*it;
    } else if (cur->is_array()) {
      long long i = 0;
      if (!ParseInt(part, i) || i < 0 || i >= static_cast<long long>(cur->size())) return nullptr;
      cur = &(*cur)[static_cast<size_t>(i)];
    } else {
      return nullptr;
    }
  }
  return *cur;
}

bool ScenarioRunner::ValueMatches(const json& v, const std::string& word) { return Matches(v, word); }
std::string ScenarioRunner::ValueText(const json& v) { return ::ValueText(v); }

void ScenarioRunner::RegisterCommand(const std::string& name, int minArgs, int maxArgs,
                                     const std::string& usage, CommandFn fn) {
  Put(T(), name, minArgs, maxArgs, usage, std::move(fn));
}

void ScenarioRunner::RegisterDumpField(const std::string& key, DumpFn fn) {
  PutDump(T(), key, std::move(fn));
}

std::vector<std::string> ScenarioRunner::CommandUsages() {
  std::vector<std::string> out;
  for (auto& [name, e] : T().commands) out.push_back(e.usage);
  return out;
}

// [SECTION] level commands
// What a player does in a level: walk up to things, look at them, press the context buttons and
// other UI buttons; and the level's state for dump lines.

namespace {

using R = ScenarioRunner::Result;
using Call = ScenarioRunner::Call;

std::string PathOf(const eng::GameObject* go) {
  std::string path;
  for (const eng::GameObject* g = go; g; g = g->parentObject())
    path = path.empty() ? g->name : g->name + "/" + path;
  return path;
}

json Vec(eng::Vector3 v) { return json::array({v.x, v.y, v.z}); }

FirstPersonController* Player() {
  if (GameManager* gm = GameManager::Instance())
    if (eng::Transform* p = gm->player.Get())
      if (auto* c = p->GetComponent<FirstPersonController>()) return c;
  return eng::FindObjectOfType<FirstPersonController>();
}

// The point to face on an object: the centre of its colliders, else its origin.
eng::Vector3 AimPoint(eng::GameObject* go) {
  bool any = false;
  eng::Bounds b;
  for (eng::Collider* c : go->GetComponentsInChildren<eng::Collider>()) {
    if (c->isTrigger || !c->enabled()) continue;
    eng::Bounds cb = c->bounds();
    if (cb.extents.SqrMagnitude() <= 0) continue;
    if (!any) {
      b = cb;
      any = true;
    } else {
      b.Encapsulate(cb.min());
      b.Encapsulate(cb.max());
    }
  }
  return any ? b.center : go->transform()->position();
}

bool BelongsTo(const eng::Collider* c, const eng::GameObject* target) {
  if (!c) return false;
  const eng::Transform* t = c->transform();
  if (t == target->transform() || t->IsChildOf(target->transform())) return true;
  const eng::Rigidbody* rb = c->attachedRigidbody();
  return rb && rb->gameObject() == target;
}

// Layers that block the view and the body: everything except the rig's own and held objects.
int BlockingMask(const FirstPersonController* fpc) {
  int mask = ~(1 << PhysicsPickup::kHeldLayer);
  mask &= ~(1 << fpc->gameObject()->layer);
  return mask;
}

// A carried (not parented) held object moves along with a teleported view, as it would have
// followed a walk.
struct CarryKeeper {
  eng::Ref<eng::Rigidbody> body;
  eng::Vector3 localPos;
  eng::Quaternion localRot;
  explicit CarryKeeper(eng::Transform* view) {
    PhysicsPickup* pp = PhysicsPickup::Current();
    if (!pp || !pp->curObject || !view) return;
    eng::GameObject* held = pp->curObject.Get();
    if (held->transform()->IsChildOf(view)) return;  // rides with the camera already
    eng::Rigidbody* rb = pp->curBody.Get();
    if (!rb) return;
    body = rb;
    localPos = view->InverseTransformPoint(held->transform()->position());
    localRot = view->rotation().Inverse() * held->transform()->rotation();
  }
  void Restore(eng::Transform* view) {
    eng::Rigidbody* rb = body.Get();
    if (!rb || !view) return;
    eng::Vector3 p = view->TransformPoint(localPos);
    eng::Quaternion q = view->rotation() * localRot;
    rb->transform()->SetPositionAndRotation(p, q);
    rb->SetPosition(p);
    rb->SetRotation(q);
    rb->SetVelocity({});
  }
};

// Finds a standing spot `dist` from the aim point (horizontally) with floor under it, room for
// the body and a clear view of the target; the side the player is on is tried first.
bool FindSpot(FirstPersonController* fpc, eng::GameObject* target, eng::Vector3 aim, float dist,
              eng::Vector3& feetOut) {
  eng::Transform* root = fpc->transform();
  eng::Transform* view = fpc->View();
  float eyeHeight = view->position().y - root->position().y;
  float floorY = root->position().y;
  int mask = BlockingMask(fpc);
  eng::Vector3 away = root->position() - aim;
  away.y = 0;
  if (away.SqrMagnitude() < 1e-6f) away = {0, 0, -1};
  away = away.Normalized();
  bool found = false;
  for (int k = 0; k < 24 && !found; ++k) {
    // 0, +15, -15, +30, -30 ... degrees around the target.
    float step = 15.0f * static_cast<float>((k + 1) / 2) * (k % 2 ? 1.0f : -1.0f);
    eng::Vector3 dir = eng::Quaternion::AngleAxis(step, {0, 1, 0}) * away;
    eng::Vector3 feet = aim + dir * dist;
    feet.y = floorY;
    // Floor under the spot, at the level the player stands on now.
    eng::RaycastHit ground;
    eng::Vector3 top{feet.x, floorY + eyeHeight, feet.z};
    if (!eng::Physics::Raycast(top, {0, -1, 0}, ground, eyeHeight + 0.5f, mask,
                               eng::QueryTriggerInteraction::Ignore))
      continue;
    if (std::fabs(ground.point.y - floorY) > 0.25f) continue;
    feet.y = ground.point.y;
    // Room for the body: nothing at knee, chest and head height.
    bool blocked = false;
    for (float h : {0.45f, 1.0f, eyeHeight})
      if (eng::Physics::CheckSphere(feet + eng::Vector3{0, h, 0}, 0.3f, mask,
                                    eng::QueryTriggerInteraction::Ignore)) {
        blocked = true;
        break;
      }
    if (blocked) continue;
    // A clear line from the eye to the target: nothing but the target itself short of its
    // centre (a target made of triggers alone is not hit, and what lies behind it does not count).
    eng::Vector3 eye = feet + eng::Vector3{0, eyeHeight, 0};
    eng::RaycastHit seen;
    eng::Ray r(eye, aim - eye);
    if (eng::Physics::Raycast(r, seen, std::max(0.0f, eng::Vector3::Distance(eye, aim) - 0.05f), mask,
                              eng::QueryTriggerInteraction::Ignore) &&
        !BelongsTo(seen.collider.Get(), target))
      continue;
    feetOut = feet;
    found = true;
  }
  return found;
}

ActionBtn* ContextButton(int which) {
  UIManager* ui = UIManager::Instance();
  if (!ui) return nullptr;
  return which == 1 ? ui->itemPickDropBtn.Get() : ui->trashbinPickAndDropBtn.Get();
}

// A pointer click on a UI element, as a finger would do it; done once the input script is idle.
R PointerClick(Call& c, eng::GameObject* go, const std::string& what) {
  if (c.calls == 1) {
    if (!go || !go->activeInHierarchy()) {
      c.error = what + " is not shown";
      return R::Fail;
    }
    if (!eng::InputScript::Click(PathOf(go))) {
      c.error = what + " cannot be clicked (not a UI element)";
      return R::Fail;
    }
    return R::Wait;
  }
  return eng::InputScript::busy() ? R::Wait : R::Next;
}

json ParseArg(const std::string& s) {
  try {
    return json::parse(s);
  } catch (...) {
    return s;
  }
}

json SettingValue(const std::string& key) {
  using K = eng::SettingsStore::Kind;
  switch (eng::SettingsStore::KindOf(key)) {
    case K::Int: return eng::SettingsStore::GetInt(key);
    case K::Float: return eng::SettingsStore::GetFloat(key);
    case K::String: return eng::SettingsStore::GetString(key);
    case K::None: break;
  }
  return nullptr;
}

void AddLevelCommands(Tables& t) {
  Put(t, "go", 1, 2, "go PATH [DISTANCE]  -- place the player within reach of an object, facing it",
      [](Call& c) {
        if (c.calls > 1) return R::Next;  // one frame for the pick ray to see the new view
        eng::GameObject* target = eng::GameObject::Find(c.args[1]);
        FirstPersonController* fpc = Player();
        if (!target) {
          c.error = "go: no active object \"" + c.args[1] + "\"";
          return R::Fail;
        }
        if (!fpc) {
          c.error = "go: the scene has no player rig";
          return R::Fail;
        }
        double dist = 1.4;
        if (c.args.size() > 2 && (!ParseDouble(c.args[2], dist) || dist <= 0)) {
          c.error = "go: not a distance: " + c.args[2];
          return R::Fail;
        }
        eng::Vector3 aim = AimPoint(target);
        eng::Vector3 feet;
        if (!FindSpot(fpc, target, aim, static_cast<float>(dist), feet)) {
          c.error = "go: no free spot " + (c.args.size() > 2 ? c.args[2] : std::string("1.4")) + " away from \"" + c.args[1] +
                    "\" with a clear view of it";
          return R::Fail;
        }
        CarryKeeper carry(fpc->View());
        fpc->Teleport(feet, fpc->yaw());
        fpc->LookAt(aim);
        carry.Restore(fpc->View());
        return R::Wait;
      });
  Put(t, "look", 1, 1, "look PATH  -- turn the view to an object", [](Call& c) {
    if (c.calls > 1) return R::Next;
    eng::GameObject* target = eng::GameObject::Find(c.args[1]);
    FirstPersonController* fpc = Player();
    if (!target || !fpc) {
      c.error = !target ? "look: no active object \"" + c.args[1] + "\"" : "look: the scene has no player rig";
      return R::Fail;
    }
    CarryKeeper carry(fpc->View());
    fpc->LookAt(AimPoint(target));
    carry.Restore(fpc->View());
    return R::Wait;
  });
  Put(t, "look-dir", 2, 2, "look-dir YAW PITCH  -- turn the view to angles in degrees (pitch > 0 looks down)",
      [](Call& c) {
        if (c.calls > 1) return R::Next;
        double yaw = 0, pitch = 0;
        FirstPersonController* fpc = Player();
        if (!ParseDouble(c.args[1], yaw) || !ParseDouble(c.args[2], pitch) || !fpc) {
          c.error = fpc ? "look-dir: angles must be numbers" : "look-dir: the scene has no player rig";
          return R::Fail;
        }
        CarryKeeper carry(fpc->View());
        fpc->SetLook(static_cast<float>(yaw), static_cast<float>(pitch));
        carry.Restore(fpc->View());
        return R::Wait;
      });
  Put(t, "press", 1, 1, "press 1|2  -- click the first or second context button", [](Call& c) {
    int which = c.args[1] == "1" ? 1 : c.args[1] == "2" ? 2 : 0;
    if (!which) {
      c.error = "press: the button is 1 or 2, not " + c.args[1];
      return R::Fail;
    }
    ActionBtn* b = ContextButton(which);
    if (!b && c.calls == 1) {
      c.error = "press: the scene has no context button " + c.args[1];
      return R::Fail;
    }
    return PointerClick(c, b ? b->gameObject() : nullptr,
                        which == 1 ? "the first context button" : "the second context button");
  });
  Put(t, "click", 1, 1, "click PATH  -- click a UI element (a button) by its object path", [](Call& c) {
    eng::GameObject* go = c.calls == 1 ? eng::GameObject::Find(c.args[1]) : nullptr;
    if (c.calls == 1 && !go) {
      c.error = "click: no active object \"" + c.args[1] + "\"";
      return R::Fail;
    }
    return PointerClick(c, go, "\"" + c.args[1] + "\"");
  });
  Put(t, "move", 3, 3, "move X Y SECONDS  -- hold a walking direction (x right, y forward)", [](Call& c) {
    double x = 0, y = 0, s = 0;
    if (!ParseDouble(c.args[1], x) || !ParseDouble(c.args[2], y) || !ParseDouble(c.args[3], s) || s < 0) {
      c.error = "move: expected X Y SECONDS";
      return R::Fail;
    }
    if (c.calls == 1) {
      eng::InputScript::HoldMove({static_cast<float>(x), static_cast<float>(y)}, static_cast<float>(s));
      return R::Wait;
    }
    return eng::InputScript::busy() ? R::Wait : R::Next;
  });
  Put(t, "call", 2, -1,
      "call PATH [Type.]Op [ARGS...]  -- run a registered operation (arguments as JSON or plain words)",
      [](Call& c) {
        eng::GameObject* go = eng::GameObject::Find(c.args[1]);
        if (!go) {
          c.error = "call: no active object \"" + c.args[1] + "\"";
          return R::Fail;
        }
        std::string type, op = c.args[2];
        if (size_t dot = op.rfind('.'); dot != std::string::npos) {
          type = op.substr(0, dot);
          op = op.substr(dot + 1);
        }
        json args = json::array();
        for (size_t i = 3; i < c.args.size(); ++i) args.push_back(ParseArg(c.args[i]));
        eng::Component* target = nullptr;
        if (!type.empty()) {
          target = eng::data::FindComponentByType(go, type);
        } else {
          for (auto& comp : go->components()) {
            const eng::data::TypeInfo* ti = eng::data::Registry::TypeOf(comp.get());
            if (ti && ti->FindOp(op)) {
              target = comp.get();
              break;
            }
          }
        }
        if (!target) {
          c.error = "call: no component of \"" + c.args[1] + "\" has " + c.args[2];
          return R::Fail;
        }
        std::string err;
        if (eng::data::CallOp(target, op, args, &err)) return R::Next;
        c.error = "call: " + err;
        return R::Fail;
      });
  Put(t, "setting", 2, 4,
      "setting get KEY | setting set KEY VALUE [int|float|string] | setting delete KEY  -- the settings store",
      [](Call& c) {
        const std::string& verb = c.args[1];
        const std::string& key = c.args[2];
        if (verb == "get" && c.args.size() == 3) {
          c.runner.Print(json{{"setting", key}, {"value", SettingValue(key)}}.dump());
          return R::Next;
        }
        if (verb == "delete" && c.args.size() == 3) {
          eng::SettingsStore::DeleteKey(key);
          return R::Next;
        }
        if (verb == "set" && c.args.size() >= 4) {
          const std::string& v = c.args[3];
          std::string kind = c.args.size() > 4 ? c.args[4] : "";
          long long i = 0;
          double d = 0;
          if ((kind.empty() || kind == "int") && ParseInt(v, i) && i >= INT32_MIN && i <= INT32_MAX) {
            eng::SettingsStore::SetInt(key, static_cast<int>(i));
          } else if ((kind.empty() || kind == "float") && ParseDouble(v, d)) {
            eng::SettingsStore::SetFloat(key, static_cast<float>(d));
          } else if (kind.empty() || kind == "string") {
            eng::SettingsStore::SetString(key, v);
          } else {
            c.error = "setting: \"" + v + "\" is not a value of kind " + kind;
            return R::Fail;
          }
          return R::Next;
        }
        c.error = "usage: setting get KEY | setting set KEY VALUE [int|float|string] | setting delete KEY";
        return R::Fail;
      });

  PutDump(t, "scene", [](json& v) {
    eng::Scene* s = eng::SceneManager::GetActiveScene();
    v = s ? json(s->name()) : json(nullptr);
  });
  PutDump(t, "held", [](json& v) {
    GameManager* gm = GameManager::Instance();
    v = gm ? json(gm->isPicked) : json(nullptr);
  });
  PutDump(t, "holding", [](json& v) {
    PhysicsPickup* pp = PhysicsPickup::Current();
    eng::GameObject* o = pp ? pp->curObject.Get() : nullptr;
    v = o ? json(o->name) : json(nullptr);
  });
  PutDump(t, "buttons", [](json& v) {
    v = json::array();
    for (int which : {1, 2}) {
      ActionBtn* b = ContextButton(which);
      json e = json::object();
      e["visible"] = b && b->gameObject()->activeInHierarchy();
      eng::Text* label = b ? b->text_Child.Get() : nullptr;
      e["label"] = label ? label->text() : std::string();
      v.push_back(e);
    }
  });
  PutDump(t, "tasks", [](json& v) {
    v = json::array();
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    for (auto& r : ui->taskUIList) {
      TaskUIData* row = r.Get();
      if (!row || !row->gameObject()->activeInHierarchy()) continue;
      json e = json::object();
      eng::Text* d = row->taskDescriptionText.Get();
      eng::Text* p = row->taskProgressText.Get();
      e["description"] = d ? d->text() : std::string();
      e["progress"] = p ? p->text() : std::string();
      e["progressVisible"] = p && p->gameObject()->activeInHierarchy();
      e["ticked"] = row->isCompleted;
      v.push_back(e);
    }
  });
  PutDump(t, "panels", [](json& v) {
    v = json::array();
    auto add = [&v](const char* name, eng::GameObject* go) {
      if (go && go->activeInHierarchy()) v.push_back(name);
    };
    if (UIManager* ui = UIManager::Instance()) {
      add("taskMainPanel", ui->taskMainPanel.Get());
      add("infoPanel", ui->infoPanel ? ui->infoPanel->gameObject() : nullptr);
      add("pausePanel", ui->pausePanel.Get());
      add("completePanel", ui->completePanel.Get());
      add("failedPanel", ui->failedPanel.Get());
    }
    if (TaskManager* tm = TaskManager::Instance()) {
      add("fader", tm->fader.Get());
      add("resultImg", tm->resultImg.Get());
    }
  });
  PutDump(t, "prompt", [](json& v) {
    UIManager* ui = UIManager::Instance();
    eng::Transform* panel = ui ? ui->infoPanel.Get() : nullptr;
    eng::Text* text = ui ? ui->infoText.Get() : nullptr;
    v = panel && text && panel->gameObject()->activeInHierarchy() ? json(text->text()) : json(nullptr);
  });
  PutDump(t, "player", [](json& v) {
    FirstPersonController* fpc = Player();
    if (!fpc) {
      v = nullptr;
      return;
    }
    v = json{{"position", Vec(fpc->transform()->position())}, {"yaw", fpc->yaw()}, {"pitch", fpc->pitch()}};
  });
  PutDump(t, "settings", [](json& v) {
    v = json::object();
    // The unlock keys read as 0 when absent; show them always.
    v["Mails"] = eng::SettingsStore::GetInt("Mails");
    v["UnlockedMails"] = eng::SettingsStore::GetInt("UnlockedMails");
    for (const std::string& k : eng::SettingsStore::Keys()) v[k] = SettingValue(k);
  });
}

}  // namespace
