// Heap allocations of steady frames in every job scene ("House_1" to "House_5"), counted over
// 10,000 frames each after a warm-up (goal: 0). Whole program as a bench can run it: game,
// engine, UI, physics (Bullet's own allocator counted where it takes from the heap) and the ad
// stand-in. Each frame the view moves over the scene's bodies, walls and empty space (the pick
// ray rewires, hides and shows the context buttons), and a finger goes down on the first context
// button, slides off the UI and lifts again every second (hover enter and exit).
//
// BM_SteadyFrameRatios times the same frames of every job scene in rounds (each round loads and
// warms up each scene in turn, then times it), so load drift hits every scene alike; the ratio of
// each scene's frame to House_1's is printed after the table (goal: at most 2). BM_FullScreenAdUp
// counts the allocations of frames while a full-screen ad of the ad stand-in is up (goal: 0).
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/flow/GameManager.h"
#include "game/flow/UIManager.h"
#include "game/interaction/ActionBtn.h"
#include "game/player/FirstPersonController.h"
#include "platform/Boot.h"
#include "support/BenchBoot.h"
#include "platform/core/Engine.h"
#include "platform/core/Find.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/localization/Localization.h"
#include "platform/physics/Rigidbody.h"
#include "platform/sdk/adsandbox/AdSandbox.h"
#include "platform/sdk/max/MaxSdk.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/RectTransform.h"
#include "support/AllocCounter.h"

using namespace eng;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kFrames = 10000;

void Boot() { bench::BootOnce("vostrel_bench_steady_frames"); }

struct Player {
  FirstPersonController* fpc = nullptr;
  std::vector<Vector3> aims;
  Vector2 button{80, 80};

  void Frame(int i) {
    // A new aim every 4 frames; every 7th aim is straight up (nothing to pick there).
    int k = i / 4;
    Vector3 eye = fpc->transform()->position();
    Vector3 a = k % 7 == 6 || aims.empty() ? eye + Vector3{0, 10, 0.1f} : aims[static_cast<size_t>(k) % aims.size()];
    fpc->LookAt(a + Vector3{0.01f * static_cast<float>(i % 4), 0, 0});
    switch (i % 60) {
      case 0: Input::FeedTouch(3, TouchPhase::Began, button); break;
      case 10: Input::FeedTouch(3, TouchPhase::Moved, button + Vector2{4, 4}); break;
      case 20: Input::FeedTouch(3, TouchPhase::Moved, {640, 300}); break;  // off the UI
      case 30: Input::FeedTouch(3, TouchPhase::Ended, {640, 300}); break;
      default: break;
    }
    Engine::Step(kFrame);
  }
};

bool Load(const std::string& scene, Player& p) {
  Engine::Shutdown();
  Boot();
  SceneManager::LoadScene(scene);
  for (int i = 0; i < 60; ++i) Engine::Step(kFrame);
  GameManager* gm = GameManager::Instance();
  p.fpc = gm && gm->player ? gm->player->GetComponent<FirstPersonController>() : nullptr;
  if (!p.fpc) return false;
  for (Rigidbody* b : FindObjectsOfType<Rigidbody>()) p.aims.push_back(b->transform()->position());
  UIManager* ui = UIManager::Instance();
  if (ui && ui->itemPickDropBtn) {
    if (auto* rt = ui->itemPickDropBtn->GetComponent<RectTransform>()) p.button = rt->ScreenCenter();
  }
  return true;
}

void BM_SteadyFrames(benchmark::State& state) {
  const std::string scene = "House_" + std::to_string(state.range(0));
  Player p;
  if (!Load(scene, p)) {
    state.SkipWithError((scene + " has no player rig").c_str());
    return;
  }
  // Warm-up: every verb translated once, every buffer, pool and kept block at its size.
  int frame = 0;
  for (; frame < 3000; ++frame) p.Frame(frame);
  alloccount::Start();
  for (auto _ : state) p.Frame(frame++);
  alloccount::Stop();
  double frames = static_cast<double>(state.iterations());
  state.counters["frames"] = frames;
  state.counters["allocs"] = static_cast<double>(alloccount::allocations.load());
  state.counters["allocs_per_frame"] = static_cast<double>(alloccount::allocations.load()) / frames;
  state.counters["bullet_allocs"] = static_cast<double>(alloccount::bulletAllocations.load());
  // Bullet's requests, all served from blocks it freed earlier when the line above reads 0.
  state.counters["bullet_requests_per_frame"] = static_cast<double>(alloccount::bulletRequests.load()) / frames;
  Engine::Shutdown();
}
BENCHMARK(BM_SteadyFrames)->DenseRange(1, 5)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

constexpr int kScenes = 5;
constexpr int kRounds = 5;
// Per round and scene: processor and wall microseconds per steady frame.
std::vector<std::array<double, kScenes>> g_cpu, g_wall;

void BM_SteadyFrameRatios(benchmark::State& state) {
  constexpr int kWarm = 900, kTimed = 1500;
  g_cpu.clear();
  g_wall.clear();
  for (auto _ : state) {
    for (int r = 0; r < kRounds; ++r) {
      std::array<double, kScenes> cpu{}, wall{};
      for (int k = 0; k < kScenes; ++k) {
        Player p;
        if (!Load("House_" + std::to_string(k + 1), p)) {
          state.SkipWithError("a job scene has no player rig");
          return;
        }
        int frame = 0;
        for (; frame < kWarm; ++frame) p.Frame(frame);
        const double c0 = ThreadSeconds();
        const auto w0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kTimed; ++i) p.Frame(frame++);
        cpu[k] = (ThreadSeconds() - c0) * 1e6 / kTimed;
        wall[k] = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count() * 1e6 / kTimed;
        Engine::Shutdown();
      }
      g_cpu.push_back(cpu);
      g_wall.push_back(wall);
    }
  }
  for (int k = 0; k < kScenes; ++k) {
    std::vector<double> v;
    for (const auto& row : g_cpu) v.push_back(row[k]);
    std::sort(v.begin(), v.end());
    state.counters["House_" + std::to_string(k + 1) + "_us"] = v[v.size() / 2];
  }
}
BENCHMARK(BM_SteadyFrameRatios)->Iterations(1)->Unit(benchmark::kMillisecond);

// A full-screen ad of the stand-in network is shown over House_1 and frames run while it is up
// (the app is paused under it, as on a phone): the panel's countdown is the only thing changing.
void BM_FullScreenAdUp(benchmark::State& state) {
  Player p;
  if (!Load("House_1", p)) {
    state.SkipWithError("House_1 has no player rig");
    return;
  }
  using namespace eng::sdk;
  AdSandbox& ads = AdSandbox::Get();
  int frame = 0;
  for (; frame < 600; ++frame) p.Frame(frame);
  // Through the MAX stand-in, as the game's mediation does; the stand-in fills only a share of
  // requests, so ask again until one is ready.
  if (!MaxSdk::IsInitialized()) {
    MaxSdk::SetSdkKey("bench-key");
    MaxSdk::InitializeSdk();
  }
  for (int i = 0; i < 600 && !MaxSdk::IsInitialized(); ++i) p.Frame(frame++);
  const std::string unit = "bench-interstitial";
  for (int i = 0; i < 6000 && !MaxSdk::IsInterstitialReady(unit); ++i) {
    if (i % 60 == 0) MaxSdk::LoadInterstitial(unit);
    p.Frame(frame++);
  }
  MaxSdk::ShowInterstitial(unit, "bench");
  // The first half second raises the ad's own events (displayed, revenue); then only frames.
  for (int i = 0; i < 30; ++i) p.Frame(frame++);
  if (!ads.shown()) {
    state.SkipWithError("the stand-in showed no full-screen ad");
    return;
  }
  long long frames = 0, shownFrames = 0;
  alloccount::Start();
  for (auto _ : state) {
    p.Frame(frame++);
    ++frames;
    if (ads.shown()) ++shownFrames;
  }
  alloccount::Stop();
  state.counters["frames_with_ad_up"] = static_cast<double>(shownFrames);
  state.counters["allocs"] = static_cast<double>(alloccount::allocations.load());
  state.counters["allocs_per_frame"] = static_cast<double>(alloccount::allocations.load()) / static_cast<double>(frames);
  if (ads.shown()) ads.Close(false);
  Engine::Shutdown();
}
// 240 frames: 4 s of the 5 s before the ad may close, so it is up for every counted frame.
BENCHMARK(BM_FullScreenAdUp)->Iterations(240)->Unit(benchmark::kMicrosecond);

void PrintRatios() {
  if (g_cpu.empty()) return;
  std::printf("\nSteady frame of each job scene against House_1's, per round (processor time of the\n"
              "main thread; wall time in brackets), the same frames, scenes interleaved round by round.\n"
              "Goal: every scene at most 2x House_1.\n");
  std::printf("%-8s", "round");
  for (int k = 0; k < kScenes; ++k) std::printf("  House_%d (us)        ", k + 1);
  std::printf("\n");
  for (size_t r = 0; r < g_cpu.size(); ++r) {
    std::printf("%-8zu", r + 1);
    for (int k = 0; k < kScenes; ++k) std::printf("  %6.1f [%6.1f] %4.2fx", g_cpu[r][k], g_wall[r][k], g_cpu[r][k] / g_cpu[r][0]);
    std::printf("\n");
  }
  std::printf("%-8s", "median");
  for (int k = 0; k < kScenes; ++k) {
    std::vector<double> ratio;
    for (const auto& row : g_cpu) ratio.push_back(row[k] / row[0]);
    std::sort(ratio.begin(), ratio.end());
    const double m = ratio[ratio.size() / 2];
    std::printf("  %-13s %4.2fx%s", "", m, m <= 2.0 ? " " : "!");
  }
  std::printf("\n('!' marks a scene over 2x.)\n");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios();
  return 0;
}
