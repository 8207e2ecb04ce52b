/*
 * Collects input events as they arrive and turns them into state that stays constant through a
 * frame. The Feed calls only append to a queue. BeginFrame, hooked into the engine's input stage
 * by Install, clears last frame's edges and deltas, applies the queue in order of arrival and then
 * rebuilds the pointer list. Queries read the result, so code asking at different times in one
 * frame gets the same answer. The first finger down can also drive the mouse, which lets mouse
 * code work with touch. The move override is the exception: it skips the queue and acts at once.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <set>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace eng {

bool Input::simulateMouseWithTouches = true;

namespace {

constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
// Means that no finger drives the mouse. It must differ from every real finger id; the window's
// ids count up from 0.
constexpr int kNoFinger = -1000;

// One event of any kind. The field a holds a key code, button number or finger id, and v a
// position, a movement or wheel steps, depending on the kind.
struct Queued {
  enum Kind { Key, MouseMove, MouseMotion, MouseButton, Wheel, Finger, Text, FocusLost } kind = Key;
  explicit Queued(Kind k) : kind(k) {}
  int a = 0;
  bool down = false;
  Vector2 v;
  TouchPhase phase = TouchPhase::Began;
  std::string text;
};

// Kept apart from the touch phase because a phase holds one value: a finger that lands and lifts
// within one frame ends up as Ended, yet both flags are true. Entries must be added and removed
// together with those in touches.
struct FingerEdges {
  bool pressed = false, released = false;
};

struct State {
  std::vector<Queued> queue;
  std::vector<Queued> applying;  // swapped with queue each frame, so neither reallocates
  std::array<bool, kKeys> key{}, keyDown{}, keyUp{};
  std::array<bool, 3> mouse{}, mouseDown{}, mouseUp{};
  Vector2 mousePos, mouseDelta, scroll;
  // Until something has moved or clicked the mouse, BuildPointers reports no mouse pointer.
  bool mouseSeen = false;
  bool lastWasTouch = false;  // the newest key, button or finger press came from a finger
  std::vector<Touch> touches;
  std::vector<FingerEdges> edges;  // parallel to touches
  int mouseFinger = kNoFinger;
  std::vector<PointerState> pointers;
  std::string text;
  // Added to the movement axes until it is replaced; BeginFrame does not clear it.
  Vector2 moveOverride;
  std::set<std::string, std::less<>> warned;
  bool installed = false;
};

State& S() {
  static State& s = *new State();  // never destroyed: see Engine::Shutdown
  return s;
}

// A code outside the range lands in the last slot instead of reading past the arrays.
size_t Idx(KeyCode k) { return std::min(static_cast<size_t>(k), kKeys - 1); }

int MouseButtonOf(KeyCode k) {
  if (k == KeyCode::Mouse0) return 0;
  if (k == KeyCode::Mouse1) return 1;
  if (k == KeyCode::Mouse2) return 2;
  return -1;
}

// Names are usually polled every frame, so each unknown one is logged only the first time, per
// kind.
void WarnOnce(std::string_view what, std::string_view name) {
  std::string key = std::string(what) + ":" + std::string(name);
  if (S().warned.insert(key).second)
    Log::Error("Input: unknown " + std::string(what) + " '" + std::string(name) + "'");
}

KeyCode Named(std::string_view name) {
  KeyCode k = KeyFromName(name);
  if (k == KeyCode::None) WarnOnce("key", name);
  return k;
}

// Movement adds up over the frame: going from x = 10 to 14 and then 20 leaves a delta of 10.
void MoveMouse(State& s, Vector2 p) {
  s.mouseDelta += p - s.mousePos;
  s.mousePos = p;
  s.mouseSeen = true;
}

// An edge is set only on a real change, so a repeated press is not a second click. A click that
// starts and ends in one frame leaves both edges set and the button up.
void SetMouseButton(State& s, int b, bool down) {
  if (b < 0 || b > 2) return;
  if (down && !s.mouse[b]) s.mouseDown[b] = true;
  if (!down && s.mouse[b]) s.mouseUp[b] = true;
  s.mouse[b] = down;
  s.mouseSeen = true;
}

int FindTouch(State& s, int id) {
  for (size_t i = 0; i < s.touches.size(); ++i)
    if (s.touches[i].fingerId == id) return static_cast<int>(i);
  return -1;
}

// Moves and releases of a finger that is unknown or already finished are ignored, so stray events
// cannot revive a touch.
void ApplyFinger(State& s, const Queued& e) {
  int i = FindTouch(s, e.a);
  switch (e.phase) {
    case TouchPhase::Began: {
      if (i >= 0 && s.touches[i].phase != TouchPhase::Ended &&
          s.touches[i].phase != TouchPhase::Canceled) {
        // A second "began" for a finger that is down: treat as a move.
        Queued m = e;
        m.phase = TouchPhase::Moved;
        ApplyFinger(s, m);
        return;
      }
      Touch t;
      t.fingerId = e.a;
      t.position = e.v;
      t.phase = TouchPhase::Began;
      t.deltaTime = Time::unscaledDeltaTime;
      if (i >= 0) {  // ended and pressed again in one frame: keep the newest
        s.touches[i] = t;
        s.edges[i] = {true, false};
      } else {
        s.touches.push_back(t);
        s.edges.push_back({true, false});
      }
      // The first finger takes the mouse and keeps it until it lifts. A second finger already down
      // does not inherit it; the next one to land does.
      if (Input::simulateMouseWithTouches && s.mouseFinger == kNoFinger) {
        s.mouseFinger = e.a;
        MoveMouse(s, e.v);
        SetMouseButton(s, 0, true);
      }
      return;
    }
    case TouchPhase::Moved: {
      if (i < 0) return;
      Touch& t = s.touches[i];
      if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) return;
      t.deltaPosition += e.v - t.position;
      t.position = e.v;
      // A finger that landed this frame keeps Began even when it also moved, or code waiting for
      // Began would miss it.
      if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
      if (s.mouseFinger == e.a) MoveMouse(s, e.v);
      return;
    }
    case TouchPhase::Ended:
    case TouchPhase::Canceled: {
      if (i < 0) return;
      Touch& t = s.touches[i];
      if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) return;
      t.deltaPosition += e.v - t.position;
      t.position = e.v;
      t.phase = e.phase;
      s.edges[i].released = true;
      if (s.mouseFinger == e.a) {
        // The mouse moves before the button goes up, so the release is seen at the place where the
        // finger lifted.
        MoveMouse(s, e.v);
        SetMouseButton(s, 0, false);
        s.mouseFinger = kNoFinger;
      }
      return;
    }
    case TouchPhase::Stationary:
      return;
  }
}

// Lets go of everything as if released, with the usual up edges, so code waiting for a release
// still gets one. Touches become Canceled and are removed at the start of the next frame.
void ReleaseAll(State& s) {
  for (size_t k = 0; k < kKeys; ++k)
    if (s.key[k]) {
      s.key[k] = false;
      s.keyUp[k] = true;
    }
  for (int b = 0; b < 3; ++b) SetMouseButton(s, b, false);
  for (size_t i = 0; i < s.touches.size(); ++i)
    if (s.touches[i].phase != TouchPhase::Ended && s.touches[i].phase != TouchPhase::Canceled) {
      s.touches[i].phase = TouchPhase::Canceled;
      s.edges[i].released = true;
    }
  s.mouseFinger = kNoFinger;
}

void Apply(State& s, const Queued& e) {
  switch (e.kind) {
    case Queued::Key: {
      size_t k = Idx(static_cast<KeyCode>(e.a));
      // Only presses decide whether the player is using touch; releases and mouse movement leave
      // the flag alone.
      if (e.down) s.lastWasTouch = false;
      if (e.down && !s.key[k]) s.keyDown[k] = true;
      if (!e.down && s.key[k]) s.keyUp[k] = true;
      s.key[k] = e.down;
      return;
    }
    case Queued::MouseMove:
      MoveMouse(s, e.v);
      return;
    case Queued::MouseMotion:
      s.mouseDelta += e.v;
      s.mouseSeen = true;
      return;
    case Queued::MouseButton:
      if (e.down) s.lastWasTouch = false;
      MoveMouse(s, e.v);
      SetMouseButton(s, e.a, e.down);
      return;
    case Queued::Wheel:
      s.scroll += e.v;
      return;
    case Queued::Finger:
      if (e.phase == TouchPhase::Began) s.lastWasTouch = true;
      ApplyFinger(s, e);
      return;
    case Queued::Text:
      s.text += e.text;
      return;
    case Queued::FocusLost:
      ReleaseAll(s);
      return;
  }
}

// Gives UI code one list for both kinds of input. While there are touches the mouse is left out,
// since a finger may be driving it and the same press would appear twice. Touches that ended this
// frame are still listed, with down false and released true.
void BuildPointers(State& s) {
  s.pointers.clear();
  if (!s.touches.empty()) {
    for (size_t i = 0; i < s.touches.size(); ++i) {
      const Touch& t = s.touches[i];
      PointerState p;
      p.id = t.fingerId;
      p.position = t.position;
      p.delta = t.deltaPosition;
      p.down = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
      p.pressed = s.edges[i].pressed;
      p.released = s.edges[i].released;
      s.pointers.push_back(p);
    }
    return;
  }
  if (!s.mouseSeen) return;
  PointerState p;
  // Finger ids from the window start at 0, so -1 marks the mouse.
  p.id = -1;
  p.position = s.mousePos;
  p.delta = s.mouseDelta;
  p.down = s.mouse[0];
  p.pressed = s.mouseDown[0];
  p.released = s.mouseUp[0];
  s.pointers.push_back(p);
}

void Push(Queued e) { S().queue.push_back(std::move(e)); }

}  // namespace

// [SECTION] queries

bool Input::GetKey(KeyCode k) {
  // Mouse button codes read the button state, so GetKey and GetMouseButton cannot disagree.
  int b = MouseButtonOf(k);
  return b >= 0 ? GetMouseButton(b) : S().key[Idx(k)];
}
bool Input::GetKeyDown(KeyCode k) {
  int b = MouseButtonOf(k);
  return b >= 0 ? GetMouseButtonDown(b) : S().keyDown[Idx(k)];
}
bool Input::GetKeyUp(KeyCode k) {
  int b = MouseButtonOf(k);
  return b >= 0 ? GetMouseButtonUp(b) : S().keyUp[Idx(k)];
}
bool Input::GetKey(std::string_view n) { return GetKey(Named(n)); }
bool Input::GetKeyDown(std::string_view n) { return GetKeyDown(Named(n)); }
bool Input::GetKeyUp(std::string_view n) { return GetKeyUp(Named(n)); }

bool Input::anyKey() {
  const State& s = S();
  // Slot 0 is skipped here and in anyKeyDown.
  for (size_t k = 1; k < kKeys; ++k)
    if (s.key[k]) return true;
  return s.mouse[0] || s.mouse[1] || s.mouse[2];
}
bool Input::anyKeyDown() {
  const State& s = S();
  for (size_t k = 1; k < kKeys; ++k)
    if (s.keyDown[k]) return true;
  return s.mouseDown[0] || s.mouseDown[1] || s.mouseDown[2];
}

bool Input::GetMouseButton(int b) { return b >= 0 && b < 3 && S().mouse[b]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < 3 && S().mouseDown[b]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < 3 && S().mouseUp[b]; }
Vector2 Input::mousePosition() { return S().mousePos; }
Vector2 Input::mouseDelta() { return S().mouseDelta; }
Vector2 Input::mouseScrollDelta() { return S().scroll; }
bool Input::mousePresent() { return S().mouseSeen; }
bool Input::touchSupported = false;
bool Input::lastInputWasTouch() { return S().lastWasTouch; }
bool Input::touchControlsWanted() { return touchSupported || S().lastWasTouch; }

int Input::touchCount() { return static_cast<int>(S().touches.size()); }
Touch Input::GetTouch(int i) {
  auto& t = S().touches;
  // A bad index gives a default Touch rather than an error.
  if (i < 0 || i >= static_cast<int>(t.size())) return {};
  return t[i];
}
const std::vector<Touch>& Input::touches() { return S().touches; }

// No smoothing: both calls give the same value.
float Input::GetAxis(std::string_view name) { return GetAxisRaw(name); }

float Input::GetAxisRaw(std::string_view name) {
  State& s = S();
  auto k = [&](KeyCode c) { return s.key[Idx(c)] ? 1.0f : 0.0f; };
  if (name == "Horizontal") {
    // Each direction counts once even if both of its keys are held, and opposite directions
    // cancel. With D held and an override of -0.25 the axis is 0.75; with an override of 0.5 the
    // clamp holds it at 1.
    float v = std::min(1.0f, k(KeyCode::D) + k(KeyCode::RightArrow)) -
              std::min(1.0f, k(KeyCode::A) + k(KeyCode::LeftArrow));
    return Mathf::Clamp(v + s.moveOverride.x, -1.0f, 1.0f);
  }
  if (name == "Vertical") {
    float v = std::min(1.0f, k(KeyCode::W) + k(KeyCode::UpArrow)) -
              std::min(1.0f, k(KeyCode::S) + k(KeyCode::DownArrow));
    return Mathf::Clamp(v + s.moveOverride.y, -1.0f, 1.0f);
  }
  // A mouse movement of 10 gives 1.0. The mouse axes are not clamped, so fast movement goes beyond
  // 1.
  if (name == "Mouse X") return s.mouseDelta.x * 0.1f;
  if (name == "Mouse Y") return s.mouseDelta.y * 0.1f;
  if (name == "Mouse ScrollWheel") return s.scroll.y * 0.1f;
  if (name == "Jump") return k(KeyCode::Space);
  if (name == "Fire1") return std::max(k(KeyCode::LeftControl), s.mouse[0] ? 1.0f : 0.0f);
  WarnOnce("axis", name);
  return 0;
}

const std::string& Input::inputString() { return S().text; }
const std::vector<PointerState>& Input::pointers() { return S().pointers; }

// [SECTION] feeding

void Input::FeedKey(KeyCode k, bool down) {
  if (k == KeyCode::None) return;
  int b = MouseButtonOf(k);
  if (b >= 0) {
    FeedMouseButton(b, down, S().mousePos);
    return;
  }
  Queued e(Queued::Key);
  e.a = static_cast<int>(k);
  e.down = down;
  Push(std::move(e));
}

void Input::FeedMouseMove(Vector2 p) {
  Queued e(Queued::MouseMove);
  e.v = p;
  Push(std::move(e));
}

void Input::FeedMouseMotion(Vector2 d) {
  Queued e(Queued::MouseMotion);
  e.v = d;
  Push(std::move(e));
}

void Input::FeedMouseButton(int button, bool down, Vector2 p) {
  Queued e(Queued::MouseButton);
  e.a = button;
  e.down = down;
  e.v = p;
  Push(std::move(e));
}

void Input::FeedMouseWheel(Vector2 steps) {
  Queued e(Queued::Wheel);
  e.v = steps;
  Push(std::move(e));
}

void Input::FeedTouch(int fingerId, TouchPhase phase, Vector2 p) {
  // BeginFrame itself marks resting fingers as Stationary, so such an event carries nothing new.
  if (phase == TouchPhase::Stationary) return;
  Queued e(Queued::Finger);
  e.a = fingerId;
  e.phase = phase;
  e.v = p;
  Push(std::move(e));
}

void Input::FeedText(std::string_view utf8) {
  Queued e(Queued::Text);
  e.text = std::string(utf8);
  Push(std::move(e));
}

void Input::SetMoveOverride(Vector2 d) { S().moveOverride = d; }

void Input::FeedFocusLost() { Push(Queued(Queued::FocusLost)); }

// [SECTION] frame plumbing

void Input::BeginFrame() {
  // Held keys and buttons carry over; only what belongs to a single frame is cleared. This must
  // come before the queue is applied, or the new edges would be wiped.
  State& s = S();
  s.keyDown.fill(false);
  s.keyUp.fill(false);
  s.mouseDown.fill(false);
  s.mouseUp.fill(false);
  s.mouseDelta = {};
  s.scroll = {};
  s.text.clear();
  for (size_t i = 0; i < s.touches.size();) {
    Touch& t = s.touches[i];
    // Finished touches were visible for the whole previous frame and go now. The index stays put
    // after an erase because the next touch has moved into its place.
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      s.touches.erase(s.touches.begin() + static_cast<long>(i));
      s.edges.erase(s.edges.begin() + static_cast<long>(i));
      continue;
    }
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
    t.deltaTime = Time::unscaledDeltaTime;
    s.edges[i] = {};
    ++i;
  }
  // Events fed while these apply wait for the next frame.
  s.applying.swap(s.queue);
  for (const Queued& e : s.applying) Apply(s, e);
  s.applying.clear();
  // Comes last, since it copies the final touch and mouse state of the frame.
  BuildPointers(s);
}

void Input::Install() {
  State& s = S();
  // The window may be opened several times; a second set of hooks would run BeginFrame twice and
  // wipe the edges of the first run.
  if (s.installed) return;
  s.installed = true;
  Engine::AddHook(Stage::Input, [] { BeginFrame(); }, kInputHookOrder);
  Engine::AddShutdownHook([] { Reset(); });
}

void Input::Reset() {
  State& s = S();
  // The flag survives the reset, so a later Install does not add the hooks again. Everything else
  // in the state starts afresh, including queued events and the names already warned about.
  bool installed = s.installed;
  s = State{};
  s.installed = installed;
  touchSupported = false;
}

}  // namespace eng
