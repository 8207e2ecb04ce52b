// One UI frame (layout pass, hit test, pointer dispatch) over 20 panels of 25 laid-out rows
// (500 buttons, 1000 graphics) with a finger sweeping across them: time per frame and, from a
// counting operator new, heap allocations per frame (goal: 0 once warm). Like against like: the
// UI's hit test alone (EventSystem::RaycastTop) against a bare loop testing the same point
// against the same 1000 precomputed screen rectangles, topmost first, interleaved point by point.
//
// Also the drawn UI's build (CanvasRenderer::Build) of real scenes with their best-fit labels,
// the texts' kept layouts against the same build with every text laid out again, which is what
// each drawn frame did before layouts were kept.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/render/FrameBuilder.h"
#include "platform/render/FrameData.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/render/TextMesh.h"
#include "platform/render/UiDrawList.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasRenderer.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInstall.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "support/AllocCounter.h"
#include "support/BenchBoot.h"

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

double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The job scenes with the most best-fit labels drawn: the level canvas's, and the Office's own.
const char* const kUiScenes[] = {"House_1", "Office"};

// The scene's drawn UI after its start: build the draw lists with the texts' layouts kept
// ("kept"), with the best-fit texts laid out again ("refit_best_fit") and with every text laid
// out again ("relaid", the old per-frame work), the three in turn build by build. Processor time
// of this thread.
void BM_UiBuildWithKeptTextLayouts(benchmark::State& state) {
  const char* scene = kUiScenes[state.range(0)];
  Engine::Shutdown();
  bench::BootOnce("vostrel_bench_ui_events");
  SceneManager::LoadScene(scene);
  for (int i = 0; i < 120; ++i) Engine::Step(1.0 / 60);
  std::vector<Text*> texts, bestFit;
  std::vector<Canvas*> roots;
  Canvas::RootCanvasesInDrawOrder(roots);
  for (Canvas* c : roots) {
    std::vector<Graphic*> gs;
    c->CollectGraphics(gs);
    for (Graphic* g : gs)
      if (auto* t = dynamic_cast<Text*>(g); t && !t->text().empty()) {
        texts.push_back(t);
        if (t->resizeTextForBestFit) bestFit.push_back(t);
      }
  }
  UiDrawList screen, world;
  for (int i = 0; i < 10; ++i) CanvasRenderer::Build(screen, world);
  const size_t vertices = screen.vertices.size() + world.vertices.size();
  std::vector<double> kept, refit, relaid;
  auto timed = [&](std::vector<double>& into) {
    double t0 = ThreadSeconds();
    CanvasRenderer::Build(screen, world);
    into.push_back(ThreadSeconds() - t0);
  };
  for (auto _ : state) {
    timed(kept);
    for (Text* t : bestFit) t->SetAllDirty();
    timed(refit);
    for (Text* t : texts) t->SetAllDirty();
    timed(relaid);
  }
  const bool same = screen.vertices.size() + world.vertices.size() == vertices;
  Engine::Shutdown();
  const double k = Median(kept), f = Median(refit), r = Median(relaid);
  state.SetLabel(scene);
  state.counters["texts"] = static_cast<double>(texts.size());
  state.counters["best_fit_texts"] = static_cast<double>(bestFit.size());
  state.counters["kept_us"] = k * 1e6;
  state.counters["refit_best_fit_us"] = f * 1e6;
  state.counters["relaid_us"] = r * 1e6;
  state.counters["kept_x_relaid"] = r > 0 ? k / r : 0;
  state.counters["best_fit_search_us"] = (f - k) * 1e6;
  state.counters["same_vertices"] = same ? 1 : 0;
}
BENCHMARK(BM_UiBuildWithKeptTextLayouts)->DenseRange(0, 1)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// House_1 after its start with 8 reward pop-ups (world text, as FloatingText spawns them) fading
// out: the CPU side of a frame (FrameBuilder::Build: objects, views, shadows' keys, world text,
// the canvases' lists) with the pop-ups' layouts kept ("kept"), and the same frame with them laid
// out again ("relaid", the old per-frame work: a measure and a layout each), frame by frame in
// turn. Processor time of this thread.
void BM_FrameWithWorldTextPopUps(benchmark::State& state) {
  Engine::Shutdown();
  bench::BootOnce("vostrel_bench_ui_events");
  SceneManager::LoadScene("House_1");
  for (int i = 0; i < 120; ++i) Engine::Step(1.0 / 60);
  const char* texts[] = {"+5", "+10", "+15\nclean!", "+20", "+25", "+50\nbonus", "+100", "+3"};
  std::vector<TextMesh*> popUps;
  for (int i = 0; i < 8; ++i) {
    GameObject* go = GameObject::Create("FloatingText");
    go->transform()->SetPosition({-1.5f + 0.4f * static_cast<float>(i), 1.2f, 1.3f});
    auto* t = go->AddComponent<TextMesh>();
    t->text = texts[i];
    t->fontSize = 12;
    popUps.push_back(t);
  }
  FrameBuilder builder;
  FrameData frame;
  const RenderQuality q = GraphicsSettings::Effective();
  for (int i = 0; i < 10; ++i) builder.Build(frame, q);
  const size_t vertices = frame.worldText.vertices.size();
  std::vector<double> kept, relaid;
  int64_t keptAllocs = 0;
  long n = 0;
  auto timed = [&](std::vector<double>& into) {
    double t0 = ThreadSeconds();
    builder.Build(frame, q);
    into.push_back(ThreadSeconds() - t0);
  };
  for (auto _ : state) {
    const float alpha = 1 - static_cast<float>(n++ % 100) / 100;
    for (TextMesh* t : popUps) t->color.a = alpha;
    const int64_t a0 = eng::AllocationCount::Total();
    timed(kept);
    keptAllocs += eng::AllocationCount::Total() - a0;
    for (TextMesh* t : popUps) t->drawnLayout().valid = false;
    timed(relaid);
  }
  const bool same = frame.worldText.vertices.size() == vertices;
  Engine::Shutdown();
  const double k = Median(kept), r = Median(relaid);
  state.counters["pop_ups"] = static_cast<double>(popUps.size());
  state.counters["kept_us"] = k * 1e6;
  state.counters["relaid_us"] = r * 1e6;
  state.counters["kept_x_relaid"] = r > 0 ? k / r : 0;
  state.counters["layout_us_per_pop_up"] = (r - k) * 1e6 / static_cast<double>(popUps.size());
  state.counters["kept_allocs_per_frame"] = n ? static_cast<double>(keptAllocs) / static_cast<double>(n) : 0;
  state.counters["same_vertices"] = same ? 1 : 0;
}
BENCHMARK(BM_FrameWithWorldTextPopUps)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
