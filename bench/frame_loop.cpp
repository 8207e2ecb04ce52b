// Frame-loop overhead: a frame of 10,000 components whose Update does nothing, against a plain
// loop of 10,000 virtual Update calls on those same components, measured side by side in one
// run. Counters: ns per component per frame for each, and their ratio (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"

using namespace eng;

namespace {

constexpr int kCount = 10000;

struct Idle : Component {
  void Update() override { asm volatile(""); }
};

// The baseline walks the same objects, so both pay the same memory traffic and the ratio is the
// engine's own bookkeeping. Off devirtualization: every call stays a real indirect call.
__attribute__((noinline, optimize("no-devirtualize", "no-devirtualize-speculatively"))) void PlainLoop(
    const std::vector<Component*>& v) {
  for (Component* c : v) c->Update();
}

struct World {
  std::vector<Component*> plain;
  World() {
    Engine::Shutdown();
    SceneManager::CreateEmptyScene("Bench");
    for (int i = 0; i < kCount; ++i) plain.push_back(GameObject::Create("Idle")->AddComponent<Idle>());
    for (int i = 0; i < 3; ++i) Engine::Step(1.0 / 60);  // Starts done, idle lists settled
  }
  ~World() { Engine::Shutdown(); }
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void BM_FrameLoopVsVirtualCalls(benchmark::State& state) {
  World w;
  double engine = 0, plain = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    Engine::Step(1.0 / 60);
    auto t1 = std::chrono::steady_clock::now();
    PlainLoop(w.plain);
    auto t2 = std::chrono::steady_clock::now();
    engine += Seconds(t0, t1);
    plain += Seconds(t1, t2);
    benchmark::ClobberMemory();
  }
  double frames = static_cast<double>(state.iterations());
  state.counters["engine_ns_per_component"] = engine / frames / kCount * 1e9;
  state.counters["plain_ns_per_call"] = plain / frames / kCount * 1e9;
  state.counters["ratio"] = plain > 0 ? engine / plain : 0;
  state.counters["update_list"] = static_cast<double>(Engine::UpdateListSize());
}
BENCHMARK(BM_FrameLoopVsVirtualCalls)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
