// Loading a generated scene of 1,000 objects (three components each: plain fields, a
// reference plus a scene event, a built-in mesh) from JSON text, against parsing the same text
// with nlohmann::json alone. Goal: the whole load under 20 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/data/AssetDatabase.h"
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

constexpr int kGroups = 10;
constexpr int kPerGroup = 99;  // + the group objects themselves: 1,000 objects

std::string ObjPath(int g, int i) { return "Group" + std::to_string(g) + "/Obj" + std::to_string(i); }

const std::string& SceneText() {
  static const std::string text = [] {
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
  }();
  return text;
}

double g_parseSeconds = 0;  // per iteration, from the baseline below

void BM_ParseJsonOnly(benchmark::State& state) {
  const std::string& text = SceneText();
  double total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    {
      auto doc = nlohmann::json::parse(text);  // parsed and freed, as the load does
      benchmark::DoNotOptimize(doc);
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  g_parseSeconds = total / static_cast<double>(state.iterations());
  state.counters["ms"] = g_parseSeconds * 1e3;
  state.counters["KB"] = static_cast<double>(text.size()) / 1024.0;
}
BENCHMARK(BM_ParseJsonOnly)->Unit(benchmark::kMillisecond);

void BM_LoadScene1000(benchmark::State& state) {
  const std::string& text = SceneText();
  eng::Engine::Shutdown();
  double total = 0, unload = 0;
  size_t objects = 0, errors = 0;
  for (auto _ : state) {
    eng::Scene* scene = eng::SceneManager::CreateEmptyScene("Bench");
    auto t0 = std::chrono::steady_clock::now();
    {
      auto doc = nlohmann::json::parse(text);
      eng::data::SceneBuilder b(eng::AssetDatabase::Main());
      b.AddScene(doc, "assets/scenes/Bench.json", *scene);
      b.Finish();
      b.Resume();
      errors = b.errors().size();
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    objects = 0;
    for (auto* r : scene->GetRootGameObjects()) objects += 1 + r->children().size();
    // Not part of the load, but worth watching: unloading the same scene.
    auto u0 = std::chrono::steady_clock::now();
    eng::Engine::Shutdown();
    unload += std::chrono::duration<double>(std::chrono::steady_clock::now() - u0).count();
    state.ResumeTiming();
  }
  double per = total / static_cast<double>(state.iterations());
  state.counters["ms"] = per * 1e3;
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["errors"] = static_cast<double>(errors);
  state.counters["unload_ms"] = unload / static_cast<double>(state.iterations()) * 1e3;
  if (g_parseSeconds > 0) state.counters["x_parse"] = per / g_parseSeconds;
}
BENCHMARK(BM_LoadScene1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
