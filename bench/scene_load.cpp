// Loading a generated scene of 100, 1,000 and 10,000 objects (three components each: plain
// fields, a reference plus a scene event, a built-in mesh) from JSON text, against parsing the
// same text with simdjson alone (the parse the load begins with), both in the same benchmark,
// interleaved round by round; nlohmann::json's parse of the same text is timed beside them for
// reference (the loader read scenes into its values before). Unload of the loaded scene is
// timed in the same rounds. Goals: 1,000 objects under 20 ms, 10,000 under 100 ms; per-object
// load and unload cost at 10,000 within 1.5x of that at 1,000. The load is split into its
// steps (parse, create objects, read fields, Awake/OnEnable, free the document) to show which
// one grows. Every time is wall time and, beside it (`_cpu_`), the thread's processor time,
// which a busy machine inflates less.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdlib>  // defines __GLIBC__ on glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <vector>
#include <string>

#include <simdjson.h>

#include "platform/core/Engine.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/JsonView.h"
#include "platform/data/Registry.h"
#include "platform/data/SceneBuilder.h"
#include "platform/physics/Physics.h"

namespace {

class BenchMover : public eng::Component {
  VOSTREL_COMPONENT(BenchMover)
  float speed = 0;
  std::string label;
  eng::Color color;
  std::vector<int> steps;
  eng::Vector3 axis;
  int pings = 0;
  void Ping() { ++pings; }
};

class BenchLink : public eng::Component {
  VOSTREL_COMPONENT(BenchLink)
  eng::Ref<eng::GameObject> target;
  BenchMover* mover = nullptr;
  eng::SceneEvent onHit;
  bool armed = false;
};

}  // namespace

REGISTER_COMPONENT(BenchMover)
    .field("speed", &BenchMover::speed)
    .field("label", &BenchMover::label)
    .field("color", &BenchMover::color)
    .field("steps", &BenchMover::steps)
    .field("axis", &BenchMover::axis)
    .op("Ping", &BenchMover::Ping);
REGISTER_COMPONENT(BenchLink)
    .field("target", &BenchLink::target)
    .field("mover", &BenchLink::mover)
    .field("onHit", &BenchLink::onHit)
    .field("armed", &BenchLink::armed);

namespace {

constexpr int kGroups = 10;  // objects = kGroups * (perGroup + 1)

std::string ObjPath(int g, int i) { return "Group" + std::to_string(g) + "/Obj" + std::to_string(i); }

std::string MakeSceneText(int kPerGroup, bool colliders = false) {
  {
    std::string s = "{\"objects\": [\n";
    for (int g = 0; g < kGroups; ++g) {
      s += "{\"name\": \"Group" + std::to_string(g) + "\", \"position\": [" + std::to_string(g * 10) +
           ", 0, 0], \"children\": [\n";
      for (int i = 0; i < kPerGroup; ++i) {
        int og = (g + 1) % kGroups, oi = (i * 7) % kPerGroup;
        s += "  {\"name\": \"Obj" + std::to_string(i) + "\", \"position\": [" + std::to_string(i) +
             ", 1.5, -2], \"rotation\": [0, " + std::to_string(i % 360) + ", 0], \"layer\": " +
             std::to_string(i % 8) + ", \"mesh\": \"Cube\", \"components\": [" +
             "{\"type\": \"BenchMover\", \"speed\": 2.5, \"label\": \"item " + std::to_string(i) +
             "\", \"color\": \"#FF8000\", \"steps\": [1, 2, 3, 4], \"axis\": [0, 1, 0]}, " +
             "{\"type\": \"BenchLink\", \"armed\": true, \"target\": \"" + ObjPath(og, oi) +
             "\", \"mover\": \"" + ObjPath(og, oi) + ":BenchMover\", \"onHit\": [{\"target\": \"" + ObjPath(g, i) +
             "\", \"component\": \"BenchMover\", \"op\": \"Ping\"}]}" + (colliders ? ", {\"type\": \"BoxCollider\"}" : "") + "]}" +
             (i + 1 < kPerGroup ? ",\n" : "\n");
      }
      s += "]}" + std::string(g + 1 < kGroups ? ",\n" : "\n");
    }
    return s + "]}\n";
  }
}

// Processor time of this thread, in seconds.
double CpuNow() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Bytes of the C heap in use (0 where the C library cannot say), plus the object pool's slots
// in use (the pool's blocks count as heap in use whether their slots are taken or not).
size_t HeapInUse() {
#if defined(__GLIBC__)
  return mallinfo2().uordblks - eng::ObjectPool::BytesReserved() + eng::ObjectPool::BytesInUse();
#else
  return eng::ObjectPool::BytesInUse();
#endif
}

struct Clock {
  std::chrono::steady_clock::time_point wall;
  double cpu;
  static Clock Now() { return {std::chrono::steady_clock::now(), CpuNow()}; }
};

struct Span {
  double wall = 0, cpu = 0;
  void Add(const Clock& a, const Clock& b) {
    wall += std::chrono::duration<double>(b.wall - a.wall).count();
    cpu += b.cpu - a.cpu;
  }
};

void BM_LoadSceneVsParse(benchmark::State& state) {
  const int perGroup = static_cast<int>(state.range(0)) / kGroups - 1;
  const std::string text = MakeSceneText(perGroup);
  eng::Engine::Shutdown();
  Span parse, nlohmannParse, load, unload, phase[5];
  size_t objects = 0, errors = 0;
  for (auto _ : state) {
    Clock n0 = Clock::Now();
    {
      auto doc = nlohmann::json::parse(text);  // parsed and freed
      benchmark::DoNotOptimize(doc);
    }
    Clock p0 = Clock::Now();
    {
      static simdjson::dom::parser parser;  // kept between parses, as the load keeps its own
      simdjson::dom::element root;
      if (parser.parse(text).get(root) != simdjson::SUCCESS) state.SkipWithError("bad text");
      benchmark::DoNotOptimize(root);
    }
    Clock p1 = Clock::Now();
    eng::Scene* scene = eng::SceneManager::CreateEmptyScene("Bench");
    Clock t0 = Clock::Now();
    Clock ph[4];
    {
      eng::data::JsonDocument doc;
      std::string err;
      doc.Parse(text, err);  // the path every scene file takes
      ph[0] = Clock::Now();
      eng::data::SceneBuilder b(eng::AssetDatabase::Main());
      b.AddScene(doc.root(), "assets/scenes/Bench.json", *scene);
      ph[1] = Clock::Now();
      b.Finish();
      ph[2] = Clock::Now();
      b.Resume();
      ph[3] = Clock::Now();
      errors = b.errors().size();
    }
    Clock t1 = Clock::Now();
    phase[0].Add(t0, ph[0]);
    phase[1].Add(ph[0], ph[1]);
    phase[2].Add(ph[1], ph[2]);
    phase[3].Add(ph[2], ph[3]);
    phase[4].Add(ph[3], t1);
    objects = 0;
    for (auto* r : scene->GetRootGameObjects()) objects += 1 + r->children().size();
    Clock u0 = Clock::Now();
    eng::Engine::Shutdown();
    Clock u1 = Clock::Now();
    nlohmannParse.Add(n0, p0);
    parse.Add(p0, p1);
    load.Add(t0, t1);
    unload.Add(u0, u1);
  }
  double n = static_cast<double>(state.iterations());
  double perObject = objects ? 1e6 / n / static_cast<double>(objects) : 0;
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["errors"] = static_cast<double>(errors);
  state.counters["parse_ms"] = parse.wall / n * 1e3;
  state.counters["nlohmann_parse_ms"] = nlohmannParse.wall / n * 1e3;
  state.counters["load_ms"] = load.wall / n * 1e3;
  state.counters["load_cpu_ms"] = load.cpu / n * 1e3;
  state.counters["unload_ms"] = unload.wall / n * 1e3;
  state.counters["unload_cpu_ms"] = unload.cpu / n * 1e3;
  state.counters["load_us_per_object"] = load.wall * perObject;
  state.counters["load_cpu_us_per_object"] = load.cpu * perObject;
  state.counters["unload_us_per_object"] = unload.wall * perObject;
  state.counters["unload_cpu_us_per_object"] = unload.cpu * perObject;
  const char* names[5] = {"load_parse_ms", "load_create_ms", "load_fields_ms", "load_resume_ms", "load_free_ms"};
  for (int i = 0; i < 5; ++i) {
    state.counters[names[i]] = phase[i].wall / n * 1e3;
    state.counters[std::string(names[i]).replace(0, 4, "load_cpu")] = phase[i].cpu / n * 1e3;
  }
  state.counters["x_parse"] = parse.wall > 0 ? load.wall / parse.wall : 0;
  state.counters["x_nlohmann_parse"] = nlohmannParse.wall > 0 ? load.wall / nlohmannParse.wall : 0;
}
// Destroying every child of one parent one by one (Destroy on each, then a frame), against
// destroying the parent with the same children (one teardown of the same objects), interleaved.
// Goal: the per-child cost at 10,000 children within 1.5x of that at 1,000.
void BM_DestroyChildrenOneByOne(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  eng::Engine::Shutdown();
  Span oneByOne, whole;
  auto make = [&] {
    eng::GameObject* parent = eng::GameObject::Create("Parent");
    for (int i = 0; i < n; ++i) {
      eng::GameObject* c = eng::GameObject::Create("C" + std::to_string(i));
      c->AddComponent<BenchMover>();
      c->transform()->SetParent(parent->transform(), false);
    }
    return parent;
  };
  for (auto _ : state) {
    eng::SceneManager::CreateEmptyScene("Bench");
    eng::GameObject* parent = make();
    eng::Engine::Step(1.0 / 60);
    Clock a0 = Clock::Now();
    for (auto& c : parent->children()) eng::GameObject::Destroy(c.get());
    eng::Engine::Step(1.0 / 60);
    Clock a1 = Clock::Now();
    if (!parent->children().empty()) state.SkipWithError("children left");
    eng::GameObject* other = make();
    eng::Engine::Step(1.0 / 60);
    Clock b0 = Clock::Now();
    eng::GameObject::Destroy(other);
    eng::Engine::Step(1.0 / 60);
    Clock b1 = Clock::Now();
    oneByOne.Add(a0, a1);
    whole.Add(b0, b1);
    eng::Engine::Shutdown();
  }
  double k = 1e6 / static_cast<double>(state.iterations()) / n;
  state.counters["one_by_one_us_per_child"] = oneByOne.wall * k;
  state.counters["one_by_one_cpu_us_per_child"] = oneByOne.cpu * k;
  state.counters["whole_us_per_child"] = whole.wall * k;
  state.counters["x_whole"] = whole.wall > 0 ? oneByOne.wall / whole.wall : 0;
}
// Unload per object at 10,000 objects against 1,000, in the same rounds: each round unloads one
// 10,000-object scene and ten 1,000-object scenes (the same objects in all, the side that goes
// first alternating), each after its own load and two frames, and the figures are medians over
// rounds.
// With arg 1 ("cold") the last-level cache is first overwritten before every timed unload, so
// both sizes start with none of the scene cached, as after a played level; with arg 0 ("hot")
// the unload follows its load directly, where the small scene is still in the core's own cache
// and the large one cannot be. Goal: `x_10k_vs_1k` within 1.5. The loads of the same rounds
// are timed too (`x_load_10k_vs_1k`, same goal).
void BM_UnloadScaling(benchmark::State& state) {
  const bool cold = state.range(0) != 0;
  const bool colliders = state.range(1) != 0;
  if (colliders) eng::Physics::Install();  // as the game boots it: the frames step the world
  constexpr int kSmall = 1000, kLarge = 10000, kSmallPerRound = kLarge / kSmall;
  const std::string textSmall = MakeSceneText(kSmall / kGroups - 1, colliders);
  const std::string textLarge = MakeSceneText(kLarge / kGroups - 1, colliders);
  std::vector<unsigned char> evict(cold ? 96u << 20 : 0);  // three times the last-level cache
  unsigned sink = 0;
  eng::Engine::Shutdown();
  auto load = [&](const std::string& text, Span& timed) {
    Clock l0 = Clock::Now();
    eng::Scene* scene = eng::SceneManager::CreateEmptyScene("Bench");
    eng::data::JsonDocument doc;
    std::string err;
    doc.Parse(text, err);
    eng::data::SceneBuilder b(eng::AssetDatabase::Main());
    b.AddScene(doc.root(), "assets/scenes/Bench.json", *scene);
    b.Finish();
    b.Resume();
    timed.Add(l0, Clock::Now());
    // A few frames, as a played level has had: every component started, and off the tick
    // lists of the hooks it does not override.
    for (int f = 0; f < 2; ++f) eng::Engine::Step(1.0 / 60);
    size_t objects = 0;
    for (auto* r : scene->GetRootGameObjects()) objects += 1 + r->children().size();
    return objects;
  };
  double heapBytes = 0;  // held by the last 10,000-object scene
  auto unload = [&](const std::string& text, size_t expect, Span& out, Span& loadOut) {
    const size_t heap0 = HeapInUse();
    if (load(text, loadOut) != expect) state.SkipWithError("wrong object count");
    if (expect == kLarge) heapBytes = static_cast<double>(HeapInUse() - heap0);
    if (cold) {
      for (size_t i = 0; i < evict.size(); i += 64) evict[i] = static_cast<unsigned char>(evict[i] + 1);
      for (size_t i = 0; i < evict.size(); i += 4096) sink += evict[i];
    }
    Clock a = Clock::Now();
    eng::Engine::Shutdown();
    Clock b = Clock::Now();
    out.Add(a, b);
  };
  std::vector<double> small, large, smallCpu, largeCpu, ratio, loadRatio, loadSmall, loadLarge;
  bool smallFirst = true;
  for (auto _ : state) {
    Span s, l, ls, ll;
    auto runSmall = [&] {
      for (int k = 0; k < kSmallPerRound; ++k) unload(textSmall, kSmall, s, ls);
    };
    if (smallFirst) runSmall();
    unload(textLarge, kLarge, l, ll);
    if (!smallFirst) runSmall();
    smallFirst = !smallFirst;
    small.push_back(s.wall * 1e6 / kLarge);  // both sides unloaded kLarge objects this round
    large.push_back(l.wall * 1e6 / kLarge);
    smallCpu.push_back(s.cpu * 1e6 / kLarge);
    largeCpu.push_back(l.cpu * 1e6 / kLarge);
    ratio.push_back(s.wall > 0 ? l.wall / s.wall : 0);
    loadSmall.push_back(ls.wall * 1e6 / kLarge);
    loadLarge.push_back(ll.wall * 1e6 / kLarge);
    loadRatio.push_back(ls.wall > 0 ? ll.wall / ls.wall : 0);
  }
  benchmark::DoNotOptimize(sink);
  auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  };
  state.counters["cold"] = cold ? 1 : 0;
  state.counters["rounds"] = static_cast<double>(ratio.size());
  state.counters["unload_us_per_object_1k"] = median(small);
  state.counters["unload_us_per_object_10k"] = median(large);
  state.counters["unload_cpu_us_per_object_1k"] = median(smallCpu);
  state.counters["unload_cpu_us_per_object_10k"] = median(largeCpu);
  state.counters["heap_bytes_per_object"] = heapBytes / kLarge;
  state.counters["x_10k_vs_1k"] = median(ratio);
  state.counters["x_10k_vs_1k_cpu"] = median(smallCpu) > 0 ? median(largeCpu) / median(smallCpu) : 0;
  // The loads of the same rounds (parse, build, Awake/OnEnable; not the two frames), 10,000
  // objects against ten times 1,000: the same interleaving and heap history as the unloads.
  state.counters["load_us_per_object_1k"] = median(loadSmall);
  state.counters["load_us_per_object_10k"] = median(loadLarge);
  state.counters["x_load_10k_vs_1k"] = median(loadRatio);
}
BENCHMARK(BM_UnloadScaling)
    ->ArgNames({"cold", "colliders"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_DestroyChildrenOneByOne)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_LoadSceneVsParse)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
