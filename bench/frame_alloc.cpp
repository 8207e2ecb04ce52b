// Heap allocations of a steady-state frame: 100 components each looping a game-time wait, and
// 100 tweens (looping moves, rotations, paths, fills and shakes, plus tweens that make their
// successor when they complete). A counting global operator new reports allocations per frame
// (goal: 0) next to the frame time.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/tween/Tween.h"
#include "support/AllocCounter.h"

using namespace eng;

namespace {

struct Waiter : Component {
  int ticks = 0;
  bool flag = false;
  Routine Loop(float seconds) {
    for (;;) {
      co_await WaitForSeconds(seconds);
      ++ticks;
      co_await NextFrame();
      co_await WaitUntil([this] { return (ticks & 1) == 0 || !flag; });
    }
  }
  void Awake() override { StartRoutine(Loop(0.02f + 0.001f * static_cast<float>(ticks % 7))); }
};

struct Fill : Component {
  float value = 0;
  int rounds = 0;
  // Each fill makes the next when it completes, like a gauge shown again and again.
  void Next() {
    value = 0;
    Tween::To(this, [this] { return value; }, [this](float v) { value = v; }, 1, 0.25f)
        .SetEase(Ease::Linear)
        .SetId("fill")
        .OnComplete([this] {
          ++rounds;
          Next();
        });
  }
};

struct Scene100 {
  std::vector<Fill*> fills;
  Scene100() {
    Engine::Shutdown();
    SceneManager::CreateEmptyScene("Bench");
    for (int i = 0; i < 100; ++i) GameObject::Create("Waiter")->AddComponent<Waiter>()->ticks = i;
    const std::vector<Vector3> path{{0, 1, 0}, {1, 1, 0}, {1, 2, 1}};
    for (int i = 0; i < 100; ++i) {
      GameObject* go = GameObject::Create("Tweened");
      Transform* t = go->transform();
      switch (i % 5) {
        case 0: Tween::LocalMove(t, {1, 2, 3}, 0.3f).SetLoops(-1, LoopType::Yoyo); break;
        case 1: Tween::LocalRotate(t, {0, 170, 0}, 0.4f).SetLoops(-1); break;
        case 2: Tween::LocalPath(t, path, 0.5f, PathType::CatmullRom, 10).SetLoops(-1); break;
        case 3: Tween::ShakeRotation(t, 0.3f, 10.0f, 10, 90).SetLoops(-1); break;
        case 4: {
          auto* f = go->AddComponent<Fill>();
          f->Next();
          fills.push_back(f);
          break;
        }
      }
    }
    // Warm up: pools, lists and buffers reach their steady size.
    for (int i = 0; i < 240; ++i) Engine::Step(1.0 / 60);
  }
  ~Scene100() { Engine::Shutdown(); }
};

void BM_SteadyFrameAllocations(benchmark::State& state) {
  Scene100 scene;
  alloccount::Start();
  for (auto _ : state) Engine::Step(1.0 / 60);
  long long allocs = alloccount::Stop();
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
  state.counters["routines"] = static_cast<double>(Routines::Count());
  state.counters["tweens"] = static_cast<double>(Tween::ActiveCount());
  int rounds = 0;
  for (Fill* f : scene.fills) rounds += f->rounds;
  state.counters["fill_rounds"] = rounds;
}
BENCHMARK(BM_SteadyFrameAllocations)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
