// Heap allocations of steady frames in every job scene ("House_1" to "House_5"), counted over
// 10,000 frames each after a warm-up (goal: 0). Whole program as a bench can run it: game,
// engine, UI, physics (Bullet's own allocator counted where it takes from the heap) and the ad
// stand-in. Each frame the view moves over the scene's bodies, walls and empty space (the pick
// ray rewires, hides and shows the context buttons), and a finger goes down on the first context
// button, slides off the UI and lifts again every second (hover enter and exit).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/flow/GameManager.h"
#include "game/flow/UIManager.h"
#include "game/interaction/ActionBtn.h"
#include "game/player/FirstPersonController.h"
#include "platform/Boot.h"
#include "platform/core/Engine.h"
#include "platform/core/Find.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/localization/Localization.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/RectTransform.h"
#include "support/AllocCounter.h"

using namespace eng;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kFrames = 10000;

void Boot() {
  static bool booted = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "vostrel_bench_steady_frames").string();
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

}  // namespace

BENCHMARK_MAIN();
