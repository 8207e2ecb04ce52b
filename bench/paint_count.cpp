// The painting package's counting and a painting job's frame.
//
// Reported, each pair measured interleaved in the same run on the same data:
// - a stroke frame on a 1024 x 1024 mask: painting with the incremental count against painting
//   followed by a full recount (what a frame would cost if it re-read the texture);
// - the full recount against a plain scan of the same 4 MiB (summing every byte): the recount
//   should cost at most twice the scan;
// - one frame of "House_2" while the roller sweeps the wall with the action held: time and heap
//   allocations per steady frame (goal: 0 in game and paint code).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/flow/UIManager.h"
#include "game/interaction/ActionBtn.h"
#include "game/interaction/TotalPaintables_.h"
#include "game/player/BrushInput.h"
#include "game/player/FirstPersonController.h"
#include "game/flow/GameManager.h"
#include "platform/Boot.h"
#include "support/BenchBoot.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/localization/Localization.h"
#include "platform/paint/ChannelCounter.h"
#include "platform/paint/PaintableTexture.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/Button.h"
#include "support/AllocCounter.h"

using namespace eng;

namespace {

constexpr double kFrame = 1.0 / 60;

void Boot() { bench::BootOnce("vostrel_bench_paint", /*fresh=*/true); }

// A 1024 x 1024 mask, fully covered, with one counter.
struct Mask {
  PaintableTexture* tex = nullptr;
  ChannelCounter* counter = nullptr;
  int step = 0;
  Mask() {
    Engine::Shutdown();
    Boot();
    SceneManager::CreateEmptyScene("Bench");
    GameObject* go = GameObject::Create("Wall");
    GameObject::SuspendLifecycle();
    tex = go->AddComponent<PaintableTexture>();
    tex->width = tex->height = 1024;
    tex->fillColor = {0.7f, 0.6f, 0.5f, 1};
    counter = go->AddComponent<ChannelCounter>();
    GameObject::ResumeLifecycle(go);
  }
  // One frame's stroke of a roller sweep: radius 34 texels, 40 texels on from the last frame,
  // rows going back and forth across the texture (erasing, as the roller does).
  void StrokeFrame() {
    int perRow = 24;
    int row = (step / perRow) % 14, col = step % perRow;
    float y = 0.04f + row * 0.07f;
    float x0 = 0.03f + col * 0.04f, x1 = x0 + 0.04f;
    if (row % 2) std::swap(x0, x1);
    PaintStroke s;
    s.from = {x0, y};
    s.to = {x1, y};
    s.radius = {34.0f / 1024, 34.0f / 1024};
    s.hardness = 0.65f;
    s.mode = step % 200 < 100 ? PaintBlendMode::Erase : PaintBlendMode::Paint;  // keeps work to do
    s.color = {0.5f, 0.7f, 0.6f, 1};
    tex->Stroke(s);
    ++step;
  }
};

// Reads every byte once, eight at a time: as fast as memory gives them, no per-texel work.
long long PlainScan(const std::vector<uint8_t>& bytes) {
  uint64_t sum = 0;
  const size_t n = bytes.size() / 8;
  for (size_t i = 0; i < n; ++i) {
    uint64_t w;
    std::memcpy(&w, bytes.data() + i * 8, 8);
    sum += w;
  }
  return static_cast<long long>(sum);
}

void BM_StrokeFrameIncremental(benchmark::State& state) {
  Mask m;
  for (auto _ : state) m.StrokeFrame();
  state.counters["countA"] = m.counter->liveCountA();
  Engine::Shutdown();
}
BENCHMARK(BM_StrokeFrameIncremental)->Unit(benchmark::kMicrosecond);

void BM_StrokeFrameWithFullRecount(benchmark::State& state) {
  Mask m;
  for (auto _ : state) {
    m.StrokeFrame();
    benchmark::DoNotOptimize(m.tex->CountAbove(m.counter->cutoff()));
  }
  Engine::Shutdown();
}
BENCHMARK(BM_StrokeFrameWithFullRecount)->Unit(benchmark::kMicrosecond);

void BM_FullRecount(benchmark::State& state) {
  Mask m;
  for (auto _ : state) benchmark::DoNotOptimize(m.tex->CountAbove(m.counter->cutoff()));
  Engine::Shutdown();
}
BENCHMARK(BM_FullRecount)->Unit(benchmark::kMicrosecond);

void BM_PlainScan(benchmark::State& state) {
  Mask m;
  const auto& px = m.tex->mask()->pixels();
  for (auto _ : state) benchmark::DoNotOptimize(PlainScan(px));
  Engine::Shutdown();
}
BENCHMARK(BM_PlainScan)->Unit(benchmark::kMicrosecond);

// House_2 with "Start Paint" pressed and the roller sweeping the wall, the action held.
struct PaintingJob {
  FirstPersonController* fpc = nullptr;
  int i = 0;
  bool Load() {
    Engine::Shutdown();
    Boot();
    SceneManager::LoadScene("House_2");
    for (int k = 0; k < 80; ++k) Engine::Step(kFrame);  // past the totals' first second
    GameManager* gm = GameManager::Instance();
    fpc = gm && gm->player ? gm->player->GetComponent<FirstPersonController>() : nullptr;
    if (!fpc) return false;
    fpc->Teleport({0, 0, 0.5f}, 0);
    fpc->LookAt({0, 1.4f, 3});
    Engine::Step(kFrame);
    UIManager* ui = UIManager::Instance();
    ActionBtn* b = ui ? ui->trashbinPickAndDropBtn.Get() : nullptr;
    if (!b || !b->button()) return false;
    b->button()->Press();  // Start Paint
    Engine::Step(kFrame);
    // The goal out of reach: the wall keeps being painted over however long the run.
    if (TotalPaintables_* t = TotalPaintables_::instance.Get()) t->totalPercentageToGain = 101;
    BrushInput::SetScriptedHold(true);
    return true;
  }
  // Rows across the wall, a little on each frame; goes on over the painted part too.
  void Next() {
    float t = static_cast<float>(i % 240) / 240;
    int row = (i / 240) % 9;
    float x = (row % 2 ? 1 - t : t) * 7.2f - 3.6f;
    fpc->LookAt({x, 2.5f - row * 0.28f, 3});
    ++i;
  }
};

void BM_PaintingJobFrame(benchmark::State& state) {
  PaintingJob job;
  if (!job.Load()) {
    state.SkipWithError("House_2 could not be set painting");
    return;
  }
  for (int k = 0; k < 300; ++k) {
    job.Next();
    Engine::Step(kFrame);
  }
  alloccount::Start();
  for (auto _ : state) {
    job.Next();
    Engine::Step(kFrame);
  }
  alloccount::Stop();
  double frames = static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] = static_cast<double>(alloccount::allocations.load()) / frames;
  state.counters["bullet_allocs_per_frame"] = static_cast<double>(alloccount::bulletAllocations.load()) / frames;
  if (TotalPaintables_* t = TotalPaintables_::instance.Get()) state.counters["painted_pct"] = t->currentPaintVal;
  BrushInput::SetScriptedHold(false);
  Engine::Shutdown();
}
BENCHMARK(BM_PaintingJobFrame)->Unit(benchmark::kMicrosecond);

double Micros(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Rounds of A then B, each timed over `reps` calls; the median ratio B / A and the medians.
template <class A, class B>
void Interleaved(const char* what, A&& a, B&& b, int rounds, int reps) {
  std::vector<double> ta, tb, ratio;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < reps; ++k) a();
    auto t1 = std::chrono::steady_clock::now();
    for (int k = 0; k < reps; ++k) b();
    auto t2 = std::chrono::steady_clock::now();
    ta.push_back(Micros(t1 - t0) / reps);
    tb.push_back(Micros(t2 - t1) / reps);
    ratio.push_back(tb.back() / ta.back());
  }
  auto med = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("%s: %.2f us vs %.2f us, ratio %.2f\n", what, med(ta), med(tb), med(ratio));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();

  {
    Mask m;
    long long sink = 0;
    Interleaved("stroke frame, incremental count vs with a full recount of 1024x1024",
                [&] { m.StrokeFrame(); },
                [&] {
                  m.StrokeFrame();
                  sink += m.tex->CountAbove(m.counter->cutoff());
                },
                15, 40);
    const auto& px = m.tex->mask()->pixels();
    Interleaved("full recount vs plain scan of the same 4 MiB (scan first)",
                [&] { sink += PlainScan(px); }, [&] { sink += m.tex->CountAbove(m.counter->cutoff()); }, 15, 20);
    benchmark::DoNotOptimize(sink);
    Engine::Shutdown();
  }
  return 0;
}
