// One UI frame (layout pass, hit test, pointer dispatch) over 20 panels of 25 laid-out rows
// (500 buttons, 1000 graphics) with a finger sweeping across them: time per frame and, from a
// counting operator new, heap allocations per frame (goal: 0 once warm). Like against like: the
// UI's hit test alone (EventSystem::RaycastTop) against a bare loop testing the same point
// against the same 1000 precomputed screen rectangles, topmost first, interleaved point by point.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInstall.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "support/AllocCounter.h"

using namespace eng;

namespace {

RectTransform* RT(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }

GameObject* Rect(const char* name, GameObject* parent, Vector2 size) {
  GameObject* go = GameObject::CreateWith<RectTransform>(name);
  go->transform()->SetParent(parent->transform(), false);
  RT(go)->SetSizeDelta(size);
  return go;
}

struct Board {
  int clicks = 0;
  Board() {
    Engine::Shutdown();
    ui::Install();
    SceneManager::CreateEmptyScene("Bench");
    GameObject* canvas = GameObject::CreateWith<RectTransform>("Canvas");
    canvas->AddComponent<Canvas>();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    for (int p = 0; p < 20; ++p) {
      GameObject* panel = Rect("Panel", canvas, {60, 700});
      RT(panel)->SetAnchoredPosition({-600.0f + 62.0f * static_cast<float>(p), 0});
      panel->AddComponent<Image>();
      auto* layout = panel->AddComponent<VerticalLayoutGroup>();
      layout->childControlWidth = true;
      layout->spacing = 2;
      for (int r = 0; r < 25; ++r) {
        GameObject* row = Rect("Row", panel, {60, 24});
        row->AddComponent<Image>();
        row->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
        GameObject* label = Rect("Label", row, {50, 20});
        label->AddComponent<Text>()->SetText("Row");
      }
    }
    Input::FeedTouch(0, TouchPhase::Began, {640, 360});
    for (int i = 0; i < 120; ++i) Step(i);  // warm up: buffers reach their steady size
  }
  ~Board() { Engine::Shutdown(); }
  static Vector2 Finger(int frame) {
    float t = static_cast<float>(frame) * 0.05f;
    return {640 + 500 * std::cos(t), 360 + 300 * std::sin(t * 1.3f)};
  }
  static void Step(int frame) {
    Input::FeedTouch(0, TouchPhase::Moved, Finger(frame));
    Engine::Step(1.0 / 60);
  }
};

void BM_UiFrameWithSweepingFinger(benchmark::State& state) {
  Board board;
  // The baseline: the same point against every graphic's screen rectangle, nothing else.
  std::vector<eng::Rect> rects;
  for (Canvas* c : Canvas::RootCanvasesInDrawOrder()) {
    std::vector<Graphic*> gs;
    c->CollectGraphics(gs);
    for (Graphic* g : gs) rects.push_back(g->rectTransform()->ScreenRect());
  }
  int frame = 120;
  alloccount::Start();
  for (auto _ : state) Board::Step(frame++);
  long long allocs = alloccount::Stop();

  int hits = 0, bareHits = 0;
  double ours = 0, bare = 0;
  const int rounds = 20000;
  for (int i = 0; i < rounds; ++i) {
    Vector2 p = Board::Finger(i);
    auto t0 = std::chrono::steady_clock::now();
    hits += EventSystem::RaycastTop(p).gameObject.Get() != nullptr;
    auto t1 = std::chrono::steady_clock::now();
    for (int k = static_cast<int>(rects.size()) - 1; k >= 0; --k)
      if (rects[k].Contains(p)) {
        ++bareHits;
        break;
      }
    auto t2 = std::chrono::steady_clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    bare += std::chrono::duration<double>(t2 - t1).count();
  }
  benchmark::DoNotOptimize(bareHits);
  state.counters["graphics"] = static_cast<double>(rects.size());
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
  state.counters["hit_test_us"] = ours / rounds * 1e6;
  state.counters["bare_hit_test_us"] = bare / rounds * 1e6;
  state.counters["hit_test_x_bare"] = bare > 0 ? ours / bare : 0;
  state.counters["hit_share"] = static_cast<double>(hits) / rounds;
  state.counters["bare_hit_share"] = static_cast<double>(bareHits) / rounds;
}
BENCHMARK(BM_UiFrameWithSweepingFinger)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
