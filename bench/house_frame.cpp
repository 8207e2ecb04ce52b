// One frame of "House_1" game logic, headless (pick ray, player rig, physics step and triggers,
// UI layout and events, routines, tweens; no drawing), while the player only looks around: the
// view sweeps across trash, garbage, the dustbin, furniture and empty space, so the context
// buttons are rewired, hidden and shown again every few frames.
//
// Reported: time per frame, heap allocations per steady-state frame (goal: 0; C++ new and
// Bullet's own allocator both counted), and two ratios measured in the same run: the House_1
// frame against an empty scene's frame (what the level costs on top of the loop), and the pick
// ray (the pickup's per-frame work, over real frames) against Bullet's bare rayTest of the same
// casts with the same masks.
#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "support/BenchBoot.h"
#include "platform/core/Engine.h"
#include "platform/core/Ray.h"
#include "platform/core/SceneManager.h"
#include "platform/localization/Localization.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/storage/DataFolder.h"
#include "support/AllocCounter.h"
#include "support/BareBullet.h"

using namespace eng;

namespace {

constexpr double kFrame = 1.0 / 60;

void Boot() { bench::BootOnce("vostrel_bench_house_frame"); }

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

// The pick ray over real frames: the view sweeps and a whole frame steps, then the pickup's
// Update runs once (the pickup is switched off so the frame does not run it a second time),
// timed, and right after it the same casts straight on Bullet: a bare collision world of the
// same shapes, `rayTest` with the pick mask and, when that hits, a second `rayTest` to the hit
// with the obstacle mask, as the pickup does. Interleaved frame by frame, same casts, same count.
void BM_PickRayOverFramesVsBulletRayTest(benchmark::State& state) {
  FirstPersonController* fpc = LoadHouse();
  PhysicsPickup* pp = PhysicsPickup::Current();
  if (!fpc || !pp) {
    state.SkipWithError("House_1 has no pickup");
    return;
  }
  Transform* cam = CameraManager::Instance()->cam->transform();
  Sweep sweep;
  for (int k = 0; k < 200; ++k) {
    sweep.Next(fpc);
    Engine::Step(kFrame);
  }
  pp->SetEnabled(false);
  bench::BareRayWorld bare(PhysicsWorld::Get().world());
  const int pickMask = pp->pickLayer.value, obstacleMask = pp->obstacleLayerMask.value;
  double ours = 0, bullet = 0, cast = 0;
  long long casts = 0, allocs = 0, frame = 0;
  std::vector<RaycastHit> castHits(pp->hitInfo.size());
  for (auto _ : state) {
    sweep.Next(fpc);
    Engine::Step(kFrame);
    Vector3 o = cam->position(), d = cam->forward();
    btVector3 from(o.x, o.y, o.z), hit;
    float len = std::min(pp->rayDistance, 1e6f);
    btVector3 to = from + btVector3(d.x, d.y, d.z).normalized() * len;
    // The three run in a rotating order, so none is always the first to touch the world.
    for (int k = 0; k < 3; ++k) {
      int which = static_cast<int>((frame + k) % 3);
      auto t0 = std::chrono::steady_clock::now();
      if (which == 0) {
        alloccount::Start();
        t0 = std::chrono::steady_clock::now();
        pp->Update();
        auto t1 = std::chrono::steady_clock::now();
        allocs += alloccount::Stop();
        ours += std::chrono::duration<double, std::micro>(t1 - t0).count();
      } else if (which == 1) {
        ++casts;
        if (bare.Cast(from, to, pickMask, &hit)) {
          ++casts;
          benchmark::DoNotOptimize(bare.Cast(from, hit, obstacleMask));
        }
        bullet += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
      } else {
        // The pickup's own cast alone (the query layer's share of the pickup).
        bool blocked = false;
        benchmark::DoNotOptimize(Physics::RaycastNonAllocBlocked(Ray(o, d), castHits.data(),
                                                                 static_cast<int>(castHits.size()), pp->rayDistance,
                                                                 pickMask, obstacleMask, blocked));
        cast += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
      }
    }
    ++frame;
  }
  pp->SetEnabled(true);
  double frames = static_cast<double>(state.iterations());
  state.counters["pick_us"] = ours / frames;
  state.counters["bullet_raytest_us"] = bullet / frames;
  state.counters["x_bullet"] = bullet > 0 ? ours / bullet : 0;
  // The cast alone against the same bare casts, and what the pickup adds on top of its cast.
  state.counters["cast_us"] = cast / frames;
  state.counters["cast_x_bullet"] = bullet > 0 ? cast / bullet : 0;
  state.counters["game_us"] = (ours - cast) / frames;
  state.counters["casts_per_frame"] = static_cast<double>(casts) / frames;
  state.counters["allocs_per_pick"] = static_cast<double>(allocs) / frames;
  Engine::Shutdown();
}
BENCHMARK(BM_PickRayOverFramesVsBulletRayTest)->Unit(benchmark::kMicrosecond);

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
  Engine::Shutdown();
  SceneManager::CreateEmptyScene("Empty");
  double empty = time([] { Engine::Step(kFrame); }, 2000);
  Engine::Shutdown();
  std::printf("House_1 frame %.1f us, empty-scene frame %.1f us: ratio %.1f\n", house, empty, house / empty);
  return 0;
}
