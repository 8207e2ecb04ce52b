#include "platform/tween/TweenRunner.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"

namespace eng {
namespace {

constexpr uint32_t kChunk = 128;

struct Pool {
  std::vector<std::unique_ptr<TweenData[]>> chunks;
  uint32_t used = 1;  // slot 0 is never handed out: a zero handle is empty
  std::vector<uint32_t> freeList;
  std::vector<uint32_t> killed;  // waiting for Sweep
  // Live slots in the order the tweens were made: two tweens of one value apply in that order,
  // so the later one wins, whichever slots they got.
  std::vector<uint32_t> order;
  uint64_t pass = 0;
  int depth = 0;  // user callbacks (setters, getters, completions) on the stack
  bool updating = false;
  bool installed = false;
};

Pool& P() {
  static Pool& p = *new Pool();  // never destroyed: see Engine::Shutdown
  return p;
}

// Runs user code with the pool locked against releasing slots.
template <class F>
void Guarded(F&& f) {
  ++P().depth;
  f();
  --P().depth;
}

bool TargetsAlive(const TweenData& d) {
  if (d.hasTarget && !d.target) return false;
  switch (d.kind) {
    case TweenKind::Float:
    case TweenKind::Call:
      return true;
    default:
      return static_cast<bool>(d.transform);
  }
}

Vector3 VibrateBase(const TweenData& d, Transform* t) {
  switch (d.vibrateProperty) {
    case VibrateProperty::LocalPosition: return t->localPosition();
    case VibrateProperty::LocalScale: return t->localScale();
    case VibrateProperty::LocalRotation: return {};
  }
  return {};
}

// A random unit vector, drawn from the seeded engine source so that runs repeat.
Vector3 RandomDirection() {
  for (int i = 0; i < 16; ++i) {
    Vector3 v{Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)};
    float m = v.SqrMagnitude();
    if (m > 1e-4f && m <= 1) return v / std::sqrt(m);
  }
  return {0, 1, 0};
}

void BuildKnots(TweenData& d) {
  // As many swings as `vibrato` per second, never fewer than two; they shrink toward the end
  // when fading out, and the last step returns to the start.
  int n = std::max(2, static_cast<int>(static_cast<float>(d.vibrato) * d.duration));
  d.knots.clear();
  d.knots.push_back({});
  Vector3 dir = d.punch ? Vector3{1, 1, 1} : RandomDirection();
  for (int k = 0; k < n; ++k) {
    float decay = d.fadeOut ? 1.0f - static_cast<float>(k) / n : 1.0f;
    Vector3 off;
    if (d.punch) {
      float side = (k % 2 == 0) ? 1.0f : -d.elasticity;
      off = d.endV * (decay * side);
    } else {
      if (k > 0) {
        // The next swing goes the other way, turned by up to `randomness` degrees.
        Vector3 axis = Vector3::Cross(dir, RandomDirection()).Normalized();
        if (axis.SqrMagnitude() < 0.5f) axis = Vector3::Cross(dir, {0, 0, 1}).Normalized();
        if (axis.SqrMagnitude() < 0.5f) axis = Vector3::Cross(dir, {1, 0, 0}).Normalized();
        float angle = d.randomness > 0 ? Random::Range(-d.randomness, d.randomness) : 0.0f;
        dir = Quaternion::AngleAxis(angle, axis) * (-dir);
      }
      off = Vector3::Scale(dir, d.endV) * decay;
    }
    d.knots.push_back(off);
  }
  d.knots.push_back({});
}

Vector3 KnotAt(const TweenData& d, float p) {
  if (d.knots.size() < 2) return {};
  p = Mathf::Clamp01(p);
  float x = p * static_cast<float>(d.knots.size() - 1);
  size_t i = std::min(static_cast<size_t>(x), d.knots.size() - 2);
  return Vector3::Lerp(d.knots[i], d.knots[i + 1], x - static_cast<float>(i));
}

// Reads the start values, once, when the tween first starts playing.
void Begin(TweenData& d) {
  d.started = true;
  Transform* t = d.transform.Get();
  switch (d.kind) {
    case TweenKind::Position:
      d.startV = d.hasFrom ? d.fromV : t->position();
      if (d.relative) d.endV = d.startV + d.endV;
      break;
    case TweenKind::LocalPosition:
      d.startV = d.hasFrom ? d.fromV : t->localPosition();
      if (d.relative) d.endV = d.startV + d.endV;
      break;
    case TweenKind::LocalScale:
      d.startV = d.hasFrom ? d.fromV : t->localScale();
      if (d.relative) d.endV = d.startV + d.endV;
      break;
    case TweenKind::LocalAxis:
      d.startF = d.hasFrom ? d.fromF : t->localPosition()[d.axis];
      if (d.relative) d.endF = d.startF + d.endF;
      break;
    case TweenKind::Path:
    case TweenKind::LocalPath: {
      Vector3 s = d.hasFrom ? d.fromV : (d.kind == TweenKind::Path ? t->position() : t->localPosition());
      if (d.relative)
        for (Vector3& w : d.waypoints) w += s;
      d.path.Build(s, d.waypoints.data(), static_cast<int>(d.waypoints.size()), d.pathType, d.subdivisions);
      break;
    }
    case TweenKind::Rotation:
    case TweenKind::LocalRotation: {
      d.startQ = d.kind == TweenKind::Rotation ? t->rotation() : t->localRotation();
      if (d.relative) d.endQ = (d.startQ * d.endQ).Normalized();
      // The shortest way: of q and -q (the same rotation) take the one nearer the start.
      if (Quaternion::Dot(d.startQ, d.endQ) < 0) d.endQ = {-d.endQ.x, -d.endQ.y, -d.endQ.z, -d.endQ.w};
      break;
    }
    case TweenKind::Float:
      if (d.hasFrom)
        d.startF = d.fromF;
      else if (d.getter)
        Guarded([&] { d.startF = d.getter(); });
      if (d.relative) d.endF = d.startF + d.endF;
      break;
    case TweenKind::Call:
      break;
    case TweenKind::Vibrate: {
      if (d.vibrateProperty == VibrateProperty::LocalRotation)
        d.startQ = t->localRotation();
      else
        d.startV = VibrateBase(d, t);
      // A shake that starts during another one of the same transform and property would take the
      // other's mid-shake pose as its rest and leave it there: it rests where the first began.
      const TweenData* self = &d;
      TweenRunner::ForEach([&](uint32_t, TweenData& o) {
        if (&o == self || o.kind != TweenKind::Vibrate || !o.started || o.state != TweenData::State::Playing ||
            o.vibrateProperty != d.vibrateProperty || o.transform.Get() != t)
          return;
        d.startQ = o.startQ;
        d.startV = o.startV;
      });
      BuildKnots(d);
      break;
    }
  }
}

// Puts the value at eased progress `p` (0 start, 1 end; beyond for overshooting eases).
void Apply(TweenData& d, float p) {
  Transform* t = d.transform.Get();
  switch (d.kind) {
    case TweenKind::Position: t->SetPosition(d.startV + (d.endV - d.startV) * p); break;
    case TweenKind::LocalPosition: t->SetLocalPosition(d.startV + (d.endV - d.startV) * p); break;
    case TweenKind::LocalScale: t->SetLocalScale(d.startV + (d.endV - d.startV) * p); break;
    case TweenKind::LocalAxis: {
      Vector3 v = t->localPosition();
      float x = Mathf::LerpUnclamped(d.startF, d.endF, p);
      if (d.axis == 0) v.x = x; else if (d.axis == 1) v.y = x; else v.z = x;
      t->SetLocalPosition(v);
      break;
    }
    case TweenKind::Path: t->SetPosition(d.path.Evaluate(p)); break;
    case TweenKind::LocalPath: t->SetLocalPosition(d.path.Evaluate(p)); break;
    case TweenKind::Rotation: t->SetRotation(Quaternion::SlerpUnclamped(d.startQ, d.endQ, p)); break;
    case TweenKind::LocalRotation: t->SetLocalRotation(Quaternion::SlerpUnclamped(d.startQ, d.endQ, p)); break;
    case TweenKind::Float:
      if (d.setter) {
        float v = Mathf::LerpUnclamped(d.startF, d.endF, p);
        Guarded([&] { d.setter(v); });
      }
      break;
    case TweenKind::Call: break;
    case TweenKind::Vibrate: {
      // Shakes walk their knots in time; the ease shapes that walk.
      Vector3 off = KnotAt(d, p);
      switch (d.vibrateProperty) {
        case VibrateProperty::LocalRotation: t->SetLocalRotation(d.startQ * Quaternion::Euler(off)); break;
        case VibrateProperty::LocalPosition: t->SetLocalPosition(d.startV + off); break;
        case VibrateProperty::LocalScale: t->SetLocalScale(d.startV + off); break;
      }
      break;
    }
  }
}

// Progress at the end of the last loop: a yoyo with an even number of loops ends where it began.
float FinalProgress(const TweenData& d) {
  return (d.loopType == LoopType::Yoyo && d.loops > 0 && d.loops % 2 == 0) ? 0.0f : 1.0f;
}

void MarkSlotKilled(uint32_t index) {
  Pool& p = P();
  TweenData& d = TweenRunner::At(index);
  if (d.state == TweenData::State::Free || d.state == TweenData::State::Killed) return;
  d.state = TweenData::State::Killed;
  ++d.generation;  // every handle reads as ended at once
  p.killed.push_back(index);
}

// Finishes a tween: end value, completion callback, then recycled unless kept for Restart.
void Finish(uint32_t index) {
  TweenData& d = TweenRunner::At(index);
  uint32_t gen = d.generation;
  if (TargetsAlive(d)) Apply(d, EaseValue(d.ease, FinalProgress(d)));
  if (d.generation != gen || d.state == TweenData::State::Killed) return;  // a setter killed it
  d.state = TweenData::State::Finished;
  if (d.onComplete && TargetsAlive(d)) Guarded([&] { d.onComplete(); });
  // The callback may have restarted or killed it.
  if (d.generation == gen && d.state == TweenData::State::Finished && d.autoKill) MarkSlotKilled(index);
}

void Advance(uint32_t index) {
  TweenData& d = TweenRunner::At(index);
  if (!TargetsAlive(d)) {  // the target went away: end quietly
    MarkSlotKilled(index);
    return;
  }
  float dt = d.unscaled ? Time::unscaledDeltaTime : Time::deltaTime;
  if (d.state == TweenData::State::Waiting) {
    d.waited += dt;
    if (d.waited < d.delay) return;
    dt = d.waited - d.delay;  // the rest of this frame counts toward the tween
    d.state = TweenData::State::Playing;
    if (!d.started) Begin(d);
    if (d.state != TweenData::State::Playing) return;  // a getter killed it
  }
  d.elapsed += dt;
  if (d.loops >= 0 && d.elapsed >= d.duration * static_cast<float>(std::max(1, d.loops))) {
    Finish(index);
    return;
  }
  float local = 1;
  if (d.duration > 0) {
    float cycles = d.elapsed / d.duration;
    float loop = std::floor(cycles);
    local = cycles - loop;
    if (d.loopType == LoopType::Yoyo && static_cast<int64_t>(loop) % 2 == 1) local = 1 - local;
  }
  Apply(d, EaseValue(d.ease, local));
}

void Reset(TweenData& d) {
  d.state = TweenData::State::Free;
  d.kind = TweenKind::Float;
  d.hasTarget = d.started = d.unscaled = d.relative = d.hasFrom = false;
  d.autoKill = true;
  d.loopType = LoopType::Restart;
  d.ease = kDefaultEase;
  d.loops = 1;
  d.axis = 0;
  d.duration = d.delay = d.waited = d.elapsed = 0;
  d.target = nullptr;
  d.transform = nullptr;
  d.id.clear();  // keeps its buffer
  d.startV = d.endV = d.fromV = {};
  d.startQ = d.endQ = {};
  d.startF = d.endF = d.fromF = 0;
  d.getter = nullptr;
  d.setter = nullptr;
  d.onComplete = nullptr;
  d.waypoints.clear();
  d.pathType = PathType::Linear;
  d.subdivisions = 10;
  d.vibrateProperty = VibrateProperty::LocalRotation;
  d.punch = false;
  d.fadeOut = true;
  d.vibrato = 10;
  d.randomness = 90;
  d.elasticity = 1;
  d.knots.clear();
}

}  // namespace

uint32_t TweenRunner::count() { return P().used; }

TweenData& TweenRunner::At(uint32_t index) { return P().chunks[index / kChunk][index % kChunk]; }

void TweenRunner::Install() {
  Pool& p = P();
  if (p.installed) return;
  p.installed = true;
  // Hooks and shutdown hooks live as long as the process; Engine::Shutdown clears the tweens.
  Engine::AddHook(Stage::Tween, [] { TweenRunner::Update(); });
  Engine::AddShutdownHook([] { TweenRunner::KillAllNow(); });
}

TweenHandle TweenRunner::Create(TweenKind kind, float duration) {
  Install();
  Pool& p = P();
  uint32_t index;
  if (!p.freeList.empty()) {
    index = p.freeList.back();
    p.freeList.pop_back();
  } else {
    if (p.used >= p.chunks.size() * kChunk) {
      p.chunks.push_back(std::make_unique<TweenData[]>(kChunk));
      p.freeList.reserve(p.chunks.size() * kChunk);
      p.killed.reserve(p.chunks.size() * kChunk);
      p.order.reserve(p.chunks.size() * kChunk);
    }
    index = p.used++;
  }
  p.order.push_back(index);
  TweenData& d = At(index);
  d.state = TweenData::State::Waiting;
  d.kind = kind;
  d.duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
  d.bornPass = p.updating ? p.pass : p.pass - 1;  // made during the update: first advance next frame
  if (kind == TweenKind::Vibrate) d.ease = Ease::Linear;
  return TweenHandle(index, d.generation);
}

TweenData* TweenRunner::Get(TweenHandle h) {
  if (h.index() == 0 || h.index() >= P().used) return nullptr;
  TweenData& d = At(h.index());
  if (d.generation != h.generation() || d.state == TweenData::State::Free ||
      d.state == TweenData::State::Killed)
    return nullptr;
  return &d;
}

TweenHandle TweenRunner::HandleOf(uint32_t index) { return TweenHandle(index, At(index).generation); }

bool TweenRunner::IsActive(const TweenData& d) {
  return (d.state == TweenData::State::Waiting || d.state == TweenData::State::Playing) && TargetsAlive(d);
}

void TweenRunner::Update() {
  Pool& p = P();
  if (p.updating) return;
  ++p.pass;
  p.updating = true;
  const size_t n = p.order.size();  // tweens made during the walk wait for the next frame
  for (size_t k = 0; k < n; ++k) {
    const uint32_t i = p.order[k];
    TweenData& d = At(i);
    if (d.state == TweenData::State::Finished && !TargetsAlive(d)) MarkSlotKilled(i);  // kept, now orphaned
    if (d.state != TweenData::State::Waiting && d.state != TweenData::State::Playing) continue;
    if (d.bornPass == p.pass) continue;
    Advance(i);
  }
  p.updating = false;
  Sweep();
}

void TweenRunner::Kill(uint32_t index, bool complete) {
  TweenData& d = At(index);
  if (d.state == TweenData::State::Free || d.state == TweenData::State::Killed) return;
  if (complete && (d.state == TweenData::State::Waiting || d.state == TweenData::State::Playing) &&
      TargetsAlive(d)) {
    uint32_t gen = d.generation;
    if (!d.started) Begin(d);
    if (d.generation == gen) Finish(index);
  }
  MarkSlotKilled(index);
  Sweep();
}

void TweenRunner::Restart(uint32_t index) {
  TweenData& d = At(index);
  if (d.state == TweenData::State::Free || d.state == TweenData::State::Killed) return;
  if (!TargetsAlive(d)) {
    MarkSlotKilled(index);
    Sweep();
    return;
  }
  d.waited = 0;
  d.elapsed = 0;
  d.state = TweenData::State::Waiting;
  if (d.kind == TweenKind::Vibrate && d.started) BuildKnots(d);
  // Back to the start values read the first time; they are not read again.
  if (d.started) Apply(d, 0);
}

void TweenRunner::Sweep() {
  Pool& p = P();
  if (p.updating || p.depth > 0 || p.killed.empty()) return;
  p.order.erase(std::remove_if(p.order.begin(), p.order.end(),
                               [](uint32_t i) { return At(i).state == TweenData::State::Killed; }),
                p.order.end());
  for (uint32_t i : p.killed) {
    TweenData& d = At(i);
    uint32_t gen = d.generation;
    Reset(d);  // destroys the callbacks: safe now, none of them is running
    d.generation = gen;
    p.freeList.push_back(i);
  }
  p.killed.clear();
}

void TweenRunner::KillAllNow() {
  Pool& p = P();
  for (uint32_t i : p.order) MarkSlotKilled(i);
  Sweep();
}

void TweenRunner::MarkKilled(uint32_t index) { MarkSlotKilled(index); }

const std::vector<uint32_t>& TweenRunner::Order() { return P().order; }

size_t TweenRunner::ActiveCount() {
  size_t n = 0;
  ForEach([&](uint32_t, TweenData& d) { n += IsActive(d) ? 1 : 0; });
  return n;
}

size_t TweenRunner::Capacity() { return P().chunks.size() * kChunk; }

}  // namespace eng
