// One frame of "House_1" game logic, headless (pick ray, player rig, physics step and triggers,
// UI layout and events, routines, tweens; no drawing), while the player only looks around: the
// view sweeps across trash, garbage, the dustbin, furniture and empty space, so the context
// buttons are rewired, hidden and shown again every few frames.
//
// Reported: time per frame, heap allocations per steady-state frame (goal: 0; C++ new and
// Bullet's own allocator both counted), and two ratios measured in the same run: the House_1
// frame against an empty scene's frame (what the level costs on top of the loop), and the pick
// ray (the pickup's per-frame work) against a bare Physics::RaycastNonAlloc over the same world.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "game/flow/CameraManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/UIManager.h"
#include "game/interaction/ActionBtn.h"
#include "game/interaction/PhysicsPickup.h"
#include "game/player/FirstPersonController.h"
#include "platform/Boot.h"
#include "platform/core/Engine.h"
#include "platform/core/Ray.h"
#include "platform/core/SceneManager.h"
#include "platform/localization/Localization.h"
#include "platform/physics/Physics.h"
#include "platform/storage/DataFolder.h"
#include "support/AllocCounter.h"

using namespace eng;

namespace {

constexpr double kFrame = 1.0 / 60;

void Boot() {
  static bool booted = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "vostrel_bench_house_frame").string();
    std::filesystem::create_directories(dir);
    DataFolder::SetOverride(dir);
    BootOptions opt;
    opt.assetsRoot = VOSTREL_ASSETS;
    BootEngine(opt);
    Localization::Main().SetStateFile("");
    Localization::Main().SetCurrentLanguage("English");
    return true;
  }();
  (void)booted;
}

// The level loaded and past its start (panel built, rig placed).
FirstPersonController* LoadHouse() {
  Engine::Shutdown();
  Boot();
  SceneManager::LoadScene("House_1");
  for (int i = 0; i < 60; ++i) Engine::Step(kFrame);
  GameManager* gm = GameManager::Instance();
  FirstPersonController* fpc = gm && gm->player ? gm->player->GetComponent<FirstPersonController>() : nullptr;
  if (fpc) fpc->Teleport({0.2f, 0, -0.6f}, 0);
  return fpc;
}

// The sweep: from the middle of the room the view moves on every 4 frames, from trash to
// garbage, the dustbin, furniture, a wall and the ceiling (nothing to pick there).
struct Sweep {
  int i = 0;
  std::vector<Vector3> aims;
  void Next(FirstPersonController* fpc) {
    if (aims.empty()) {
      for (const char* path : {"Trash/Can1", "Garbage/Box", "Props/Dustbin", "Room/Sofa/Seat", "Trash/Bottle",
                               "Room/WallEast", "Garbage/Bag", "Trash/PaperBall", "Room/Ceiling",
                               "Props/GarbageContainer", "Trash/Paper", "Room/Table/Top"})
        if (GameObject* go = GameObject::Find(path)) aims.push_back(go->transform()->position());
      if (aims.empty()) aims.push_back({0, 0, 1});
    }
    const Vector3& a = aims[static_cast<size_t>(i / 4) % aims.size()];
    // A slight drift within each look, as a hand on the screen would give.
    fpc->LookAt(a + Vector3{0.01f * static_cast<float>(i % 4), 0, 0});
    ++i;
  }
};

void BM_HouseFrameLookingAround(benchmark::State& state) {
  FirstPersonController* fpc = LoadHouse();
  if (!fpc) {
    state.SkipWithError("House_1 has no player rig");
    return;
  }
  Sweep sweep;
  // Two full sweeps first: every verb translated once, every buffer at its size.
  for (int k = 0; k < 200; ++k) {
    sweep.Next(fpc);
    Engine::Step(kFrame);
  }
  long long shown = 0;
  UIManager* ui = UIManager::Instance();
  alloccount::Start();
  for (auto _ : state) {
    sweep.Next(fpc);
    Engine::Step(kFrame);
    if (ui && ui->itemPickDropBtn && ui->itemPickDropBtn->gameObject()->activeSelf()) ++shown;
  }
  alloccount::Stop();
  double frames = static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] = static_cast<double>(alloccount::allocations.load()) / frames;
  // Of those, inside Bullet's step (its own allocator).
  state.counters["bullet_allocs_per_frame"] = static_cast<double>(alloccount::bulletAllocations.load()) / frames;
  state.counters["first_button_shown"] = static_cast<double>(shown) / frames;
  Engine::Shutdown();
}
BENCHMARK(BM_HouseFrameLookingAround)->Unit(benchmark::kMicrosecond);

// Baseline: the same frame loop with an empty scene.
void BM_EmptySceneFrame(benchmark::State& state) {
  Engine::Shutdown();
  Boot();
  SceneManager::CreateEmptyScene("Empty");
  for (int i = 0; i < 60; ++i) Engine::Step(kFrame);
  for (auto _ : state) Engine::Step(kFrame);
  Engine::Shutdown();
}
BENCHMARK(BM_EmptySceneFrame)->Unit(benchmark::kMicrosecond);

// The pickup's per-frame work alone (its Update: the pick ray and the wiring it causes).
void BM_PickRay(benchmark::State& state) {
  FirstPersonController* fpc = LoadHouse();
  PhysicsPickup* pp = PhysicsPickup::Current();
  if (!fpc || !pp) {
    state.SkipWithError("House_1 has no pickup");
    return;
  }
  Sweep sweep;
  for (int k = 0; k < 200; ++k) {
    sweep.Next(fpc);
    Engine::Step(kFrame);
  }
  alloccount::Start();
  for (auto _ : state) {
    sweep.Next(fpc);
    pp->Update();
  }
  long long allocs = alloccount::Stop();
  state.counters["allocs_per_call"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
  Engine::Shutdown();
}
BENCHMARK(BM_PickRay)->Unit(benchmark::kNanosecond);

// Baseline for the pick ray: the same casts without the game's part.
void BM_BareRaycast(benchmark::State& state) {
  FirstPersonController* fpc = LoadHouse();
  PhysicsPickup* pp = PhysicsPickup::Current();
  if (!fpc || !pp) {
    state.SkipWithError("House_1 has no pickup");
    return;
  }
  Transform* cam = CameraManager::Instance()->cam->transform();
  Sweep sweep;
  RaycastHit hit[1];
  int mask = pp->pickLayer.value;
  for (auto _ : state) {
    sweep.Next(fpc);
    Ray r(cam->position(), cam->forward());
    benchmark::DoNotOptimize(Physics::RaycastNonAlloc(r, hit, 1, pp->rayDistance, mask));
  }
  Engine::Shutdown();
}
BENCHMARK(BM_BareRaycast)->Unit(benchmark::kNanosecond);

}  // namespace

// Prints the ratios after the table, from one more timed pass of each pair.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();

  auto time = [](auto&& fn, int n) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) fn();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / n;
  };
  FirstPersonController* fpc = LoadHouse();
  if (!fpc) return 0;
  Sweep sweep;
  double house = time([&] { sweep.Next(fpc); Engine::Step(kFrame); }, 2000);
  PhysicsPickup* pp = PhysicsPickup::Current();
  Transform* cam = CameraManager::Instance()->cam->transform();
  double pick = time([&] { sweep.Next(fpc); pp->Update(); }, 20000);
  RaycastHit hit[1];
  double bare = time([&] {
    sweep.Next(fpc);
    Ray r(cam->position(), cam->forward());
    benchmark::DoNotOptimize(Physics::RaycastNonAlloc(r, hit, 1, pp->rayDistance, pp->pickLayer.value));
  }, 20000);
  Engine::Shutdown();
  SceneManager::CreateEmptyScene("Empty");
  double empty = time([] { Engine::Step(kFrame); }, 2000);
  Engine::Shutdown();
  std::printf("House_1 frame %.1f us, empty-scene frame %.1f us: ratio %.1f\n", house, empty, house / empty);
  std::printf("pick ray %.2f us, bare raycast %.2f us: ratio %.2f\n", pick, bare, pick / bare);
  return 0;
}
