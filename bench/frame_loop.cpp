// Frame-loop overhead: a frame of N components whose Update does nothing, against a plain loop
// of N virtual Update calls on those same components, measured side by side, frame by frame.
// First a bare engine (never booted) at 10,000 components, then the engine booted as the game
// boots it (every system installed) at 10, 100, 1,000 and 10,000. Counters: the frame's cost,
// ns per component for each side, and their ratio (goal: at most 1.5 at 10,000; at small N the
// ratio is mostly the booted frame's fixed cost, shown as engine_us_per_frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include <filesystem>
#include <string>

#include "platform/Boot.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/localization/Localization.h"
#include "platform/storage/DataFolder.h"

using namespace eng;

namespace {

void Boot() {
  static bool booted = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "vostrel_bench_frame_loop").string();
    std::filesystem::create_directories(dir);
    DataFolder::SetOverride(dir);
    BootOptions opt;
    opt.assetsRoot = VOSTREL_ASSETS;
    BootEngine(opt);
    Localization::Main().SetStateFile("");
    return true;
  }();
  (void)booted;
}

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
  explicit World(int count) {
    Engine::Shutdown();
    SceneManager::CreateEmptyScene("Bench");
    for (int i = 0; i < count; ++i) plain.push_back(GameObject::Create("Idle")->AddComponent<Idle>());
    for (int i = 0; i < 3; ++i) Engine::Step(1.0 / 60);  // Starts done, idle lists settled
  }
  ~World() { Engine::Shutdown(); }
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// range(0): components; range(1): 1 = the booted engine. The plain loop runs often enough to
// cover 10,000 calls a frame, so a small N is not lost in the clock's resolution.
void BM_FrameLoopVsVirtualCalls(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  if (state.range(1)) Boot();
  World w(count);
  const int repeats = count >= 10000 ? 1 : 10000 / count;
  double engine = 0, plain = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    Engine::Step(1.0 / 60);
    auto t1 = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r) PlainLoop(w.plain);
    auto t2 = std::chrono::steady_clock::now();
    engine += Seconds(t0, t1);
    plain += Seconds(t1, t2) / repeats;
    benchmark::ClobberMemory();
  }
  double frames = static_cast<double>(state.iterations());
  state.counters["booted"] = static_cast<double>(state.range(1));
  state.counters["engine_us_per_frame"] = engine / frames * 1e6;
  state.counters["engine_ns_per_component"] = engine / frames / count * 1e9;
  state.counters["plain_ns_per_call"] = plain / frames / count * 1e9;
  state.counters["ratio"] = plain > 0 ? engine / plain : 0;
  state.counters["update_list"] = static_cast<double>(Engine::UpdateListSize());
}
// The bare engine first: booting cannot be undone within the program.
BENCHMARK(BM_FrameLoopVsVirtualCalls)
    ->Args({10000, 0})
    ->Args({10, 1})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
