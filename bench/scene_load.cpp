// Loading a generated scene of 100, 1,000 and 10,000 objects (three components each: plain
// fields, a reference plus a scene event, a built-in mesh) from JSON text, against parsing the
// same text with nlohmann::json alone, both in the same benchmark, interleaved round by round.
// Unload of the loaded scene is timed in the same rounds. Goals: 1,000 objects under 20 ms,
// 10,000 under 100 ms; per-object load and unload cost at 10,000 within 1.5x of that at 1,000.
// The load is split into its steps (parse, create objects, read fields, Awake/OnEnable, free
// the document) to show which one grows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/JsonFile.h"
#include "platform/data/Registry.h"
#include "platform/data/SceneBuilder.h"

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

std::string MakeSceneText(int kPerGroup) {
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
             "\", \"component\": \"BenchMover\", \"op\": \"Ping\"}]}]}" + (i + 1 < kPerGroup ? ",\n" : "\n");
      }
      s += "]}" + std::string(g + 1 < kGroups ? ",\n" : "\n");
    }
    return s + "]}\n";
  }
}

void BM_LoadSceneVsParse(benchmark::State& state) {
  const int perGroup = static_cast<int>(state.range(0)) / kGroups - 1;
  const std::string text = MakeSceneText(perGroup);
  eng::Engine::Shutdown();
  double parse = 0, load = 0, unload = 0;
  double phase[5] = {};
  size_t objects = 0, errors = 0;
  for (auto _ : state) {
    auto p0 = std::chrono::steady_clock::now();
    {
      auto doc = nlohmann::json::parse(text);  // parsed and freed, as the load does
      benchmark::DoNotOptimize(doc);
    }
    auto p1 = std::chrono::steady_clock::now();
    eng::Scene* scene = eng::SceneManager::CreateEmptyScene("Bench");
    auto t0 = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point ph[5];
    {
      nlohmann::json doc;
      std::string err;
      eng::data::ParseLargeJsonText(text, doc, err);  // the path every scene file takes
      ph[0] = std::chrono::steady_clock::now();
      eng::data::SceneBuilder b(eng::AssetDatabase::Main());
      b.AddScene(doc, "assets/scenes/Bench.json", *scene);
      ph[1] = std::chrono::steady_clock::now();
      b.Finish();
      ph[2] = std::chrono::steady_clock::now();
      b.Resume();
      ph[3] = std::chrono::steady_clock::now();
      errors = b.errors().size();
    }
    auto t1 = std::chrono::steady_clock::now();
    phase[0] += std::chrono::duration<double>(ph[0] - t0).count();
    phase[1] += std::chrono::duration<double>(ph[1] - ph[0]).count();
    phase[2] += std::chrono::duration<double>(ph[2] - ph[1]).count();
    phase[3] += std::chrono::duration<double>(ph[3] - ph[2]).count();
    phase[4] += std::chrono::duration<double>(t1 - ph[3]).count();
    objects = 0;
    for (auto* r : scene->GetRootGameObjects()) objects += 1 + r->children().size();
    auto u0 = std::chrono::steady_clock::now();
    eng::Engine::Shutdown();
    auto u1 = std::chrono::steady_clock::now();
    parse += std::chrono::duration<double>(p1 - p0).count();
    load += std::chrono::duration<double>(t1 - t0).count();
    unload += std::chrono::duration<double>(u1 - u0).count();
  }
  double n = static_cast<double>(state.iterations());
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["errors"] = static_cast<double>(errors);
  state.counters["parse_ms"] = parse / n * 1e3;
  state.counters["load_ms"] = load / n * 1e3;
  state.counters["unload_ms"] = unload / n * 1e3;
  state.counters["load_us_per_object"] = objects ? load / n / static_cast<double>(objects) * 1e6 : 0;
  state.counters["unload_us_per_object"] = objects ? unload / n / static_cast<double>(objects) * 1e6 : 0;
  const char* names[5] = {"load_parse_ms", "load_create_ms", "load_fields_ms", "load_resume_ms", "load_free_ms"};
  for (int i = 0; i < 5; ++i) state.counters[names[i]] = phase[i] / n * 1e3;
  state.counters["x_parse"] = parse > 0 ? load / parse : 0;
}
BENCHMARK(BM_LoadSceneVsParse)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
