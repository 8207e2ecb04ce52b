/*
 * Plays scripted input by feeding pointer, key, direction and motion events to Input, a step per
 * frame. The public calls only append an Action to one shared list; Tick, hooked into the input
 * stage by Install, runs each action once and erases those that are over. Actions queued together
 * therefore overlap instead of waiting for one another. The path-based calls also need a centre
 * lookup, given through SetElementCentre.
 */
#include "platform/input/InputScript.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace eng {

bool InputScript::useTouch = true;

namespace {

struct Action {
  enum Kind { Pointer, Key, Move, Look } kind = Pointer;
  // Pointer: from -> to over `frames` moves; finger id (or -1 the mouse).
  Vector2 from, to;
  int frames = 0;
  int finger = 0;
  KeyCode key = KeyCode::None;
  Vector2 value;
  float seconds = 0;
  // Zero until the first Run feeds the opening event; for Key and Move it then stays at 1 while
  // the hold is timed.
  int step = 0;
  float start = 0;
};

struct State {
  std::vector<Action> actions;
  bool installed = false;
};

State& S() {
  static State& s = *new State();  // never destroyed: see Engine::Shutdown
  return s;
}

// Checks queued actions as well as live touches, because an action that has not begun is not among
// the touches yet. With finger 0 queued and finger 1 on the screen it returns 2.
int FreeFinger() {
  for (int id = 0;; ++id) {
    bool used = false;
    for (auto& a : S().actions) used = used || (a.kind == Action::Pointer && a.finger == id);
    for (auto& t : Input::touches()) used = used || t.fingerId == id;
    if (!used) return id;
  }
}

void PointerEvent(const Action& a, TouchPhase phase, Vector2 p) {
  if (a.finger >= 0) {
    Input::FeedTouch(a.finger, phase, p);
    return;
  }
  if (phase == TouchPhase::Began) Input::FeedMouseButton(0, true, p);
  else if (phase == TouchPhase::Moved) Input::FeedMouseMove(p);
  else Input::FeedMouseButton(0, false, p);
}

// True when the action is over.
bool Run(Action& a) {
  switch (a.kind) {
    case Action::Pointer: {
      // A drag of 4 frames takes six ticks: down at step 0, moves at t = 0.25, 0.5, 0.75 and 1, up
      // at step 5. A click has 0 frames, so step 1 goes straight to the release and the division
      // never sees a zero.
      if (a.step == 0) {
        PointerEvent(a, TouchPhase::Began, a.from);
      } else if (a.step <= a.frames) {
        float t = static_cast<float>(a.step) / static_cast<float>(a.frames);
        PointerEvent(a, TouchPhase::Moved, Vector2::Lerp(a.from, a.to, t));
      } else {
        PointerEvent(a, TouchPhase::Ended, a.to);
        return true;
      }
      ++a.step;
      return false;
    }
    case Action::Key:
    case Action::Move: {
      if (a.step == 0) {
        // Taken on the first run, not when queued, so the hold is timed from the frame the key
        // goes down.
        a.start = Time::unscaledTime;
        if (a.kind == Action::Key) Input::FeedKey(a.key, true);
        else Input::SetMoveOverride(a.value);
        ++a.step;
        return false;
      }
      // The small margin absorbs float rounding that could stretch the hold by a frame.
      if (Time::unscaledTime - a.start + 1e-5f < a.seconds) return false;
      if (a.kind == Action::Key) Input::FeedKey(a.key, false);
      else Input::SetMoveOverride({});
      return true;
    }
    case Action::Look:
      Input::FeedMouseMotion(a.value);
      // Counts after feeding, so 3 frames give motion on three ticks and the third ends the
      // action.
      return ++a.step >= a.frames;
  }
  return true;
}

bool (*g_elementCentre)(GameObject*, Vector2&) = nullptr;

bool CentreOf(std::string_view path, Vector2& out) {
  GameObject* go = GameObject::Find(path);
  if (!go) {
    Log::Error("InputScript: no active object at \"" + std::string(path) + "\"");
    return false;
  }
  if (!g_elementCentre || !g_elementCentre(go, out)) {
    Log::Error("InputScript: \"" + std::string(path) + "\" is not a UI element");
    return false;
  }
  return true;
}

void AddPointer(Vector2 from, Vector2 to, int frames) {
  Action a;
  a.kind = Action::Pointer;
  a.from = from;
  a.to = to;
  a.frames = std::max(0, frames);
  // Chosen before the push, so the action does not count its own finger; a later change of
  // useTouch leaves queued actions alone.
  a.finger = InputScript::useTouch ? FreeFinger() : -1;
  S().actions.push_back(a);
}

}  // namespace

bool InputScript::Click(std::string_view path) {
  Vector2 c;
  if (!CentreOf(path, c)) return false;
  ClickAt(c);
  return true;
}

void InputScript::ClickAt(Vector2 p) { AddPointer(p, p, 0); }

void InputScript::Drag(Vector2 from, Vector2 to, int frames) { AddPointer(from, to, std::max(1, frames)); }

bool InputScript::DragPath(std::string_view fromPath, std::string_view toPath, int frames) {
  Vector2 a, b;
  // Both ends are resolved before anything is queued, so a missing target leaves no half drag.
  if (!CentreOf(fromPath, a) || !CentreOf(toPath, b)) return false;
  Drag(a, b, frames);
  return true;
}

void InputScript::HoldKey(KeyCode k, float seconds) {
  if (k == KeyCode::None) return;
  Action a;
  a.kind = Action::Key;
  a.key = k;
  a.seconds = seconds;
  S().actions.push_back(a);
}

void InputScript::HoldMove(Vector2 d, float seconds) {
  Action a;
  a.kind = Action::Move;
  a.value = d;
  a.seconds = seconds;
  S().actions.push_back(a);
}

void InputScript::SetLookDelta(Vector2 pixels, int frames) {
  if (frames <= 0) return;
  Action a;
  a.kind = Action::Look;
  a.value = pixels;
  a.frames = frames;
  S().actions.push_back(a);
}

bool InputScript::busy() { return !S().actions.empty(); }

void InputScript::Clear() { S().actions.clear(); }

void InputScript::Tick() {
  auto& v = S().actions;
  // The index moves on only when the action stays, since an erase shifts the next one into slot i.
  for (size_t i = 0; i < v.size();) {
    if (Run(v[i]))
      v.erase(v.begin() + static_cast<long>(i));
    else
      ++i;
  }
}

void InputScript::Install() {
  State& s = S();
  if (s.installed) return;
  s.installed = true;
  Engine::AddHook(Stage::Input, [] { Tick(); }, kScriptHookOrder);
  Engine::AddShutdownHook([] { Clear(); });
}

void InputScript::SetElementCentre(bool (*centre)(GameObject*, Vector2&)) { g_elementCentre = centre; }

}  // namespace eng
