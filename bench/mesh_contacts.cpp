// What the mesh handling costs on a gridded triangle-mesh floor (4 x 4 m in 15 cm cells, the
// furniture models' grid), against the same scene with it taken out:
// - BM_MeshContacts: 24 balls and 8 capsules rolling (the seam correction, a contact-added
//   callback per contact point);
// - BM_BoxesOnMesh: 32 boxes dropped 5 cm and settling (the callback runs for their points
//   too and leaves them as they are: what that costs).
// - BM_MeshShapeBuild: a MeshCollider's shape for the dining table model built afresh (its
//   triangles, Bullet's tree and the seams).
// - BM_BoxesOnMergedMesh: the same 32 boxes on the same floor, the floor's flat face merged into
//   two triangles with the boxes' corner contacts (what mesh colliders do now), against its
//   own 1,458 triangles without them (what they did before): both sides' whole cost of a box
//   on a mesh over 3 s from the drop, and how many boxes are still awake then.
// - BM_FurnitureShapes: House_1's furniture models' MeshCollider shapes built afresh, merged
//   and with their own triangles (the load cost of merging), triangles on each side.
// The two sides alternate round by round (each round a fresh scene, 100 steps), same bodies,
// same start. Reported: microseconds per step on each side (wall and thread processor time),
// their ratio (`x_uncorrected`), contact-added callbacks per step and the processor time per
// callback the difference works out to.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/FlatFaces.h"
#include "platform/physics/MeshEdges.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/GltfModel.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"

namespace {

using namespace eng;

constexpr int kSteps = 100;

double CpuUs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

std::shared_ptr<Mesh> GridFloor(float size, int cells) {
  auto m = std::make_shared<Mesh>();
  m->name = "grid_floor";
  m->submeshes.emplace_back();
  float h = size / 2;
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i)
      m->vertices.push_back({-h + size * static_cast<float>(i) / cells, 0, h - size * static_cast<float>(j) / cells});
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      uint32_t a = j * (cells + 1) + i, b = a + 1, c = a + cells + 2, d = a + cells + 1;
      m->submeshes[0].insert(m->submeshes[0].end(), {a, b, c, a, c, d});
    }
  m->RecalculateNormals();
  return m;
}

void BuildScene(const std::shared_ptr<Mesh>& floor, bool boxes) {
  Engine::Shutdown();
  Physics::Install();
  Physics::ResetSettings();
  SceneManager::CreateEmptyScene("Bench");
  GameObject* f = GameObject::Create("Floor");
  f->AddComponent<MeshFilter>()->mesh = floor;
  f->AddComponent<MeshCollider>();
  for (int i = 0; i < 32 && boxes; ++i) {
    GameObject* g = GameObject::Create("Box");
    g->transform()->SetPosition({-1.2f + 0.4f * static_cast<float>(i % 8), 0.15f, -0.6f + 0.4f * static_cast<float>(i / 8)});
    g->transform()->SetRotation(Quaternion::Euler(0, 7.0f * static_cast<float>(i), 0));
    g->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
    g->AddComponent<Rigidbody>()->mass = 1;
  }
  for (int i = 0; i < 32 && !boxes; ++i) {
    float a = static_cast<float>(i) * 0.785f, r = 0.3f + 0.04f * static_cast<float>(i);
    GameObject* g = GameObject::Create("Body");
    g->transform()->SetPosition({r * std::cos(a), 0.05f, r * std::sin(a)});
    Vector3 v{-0.3f * std::sin(a), 0, 0.3f * std::cos(a)};
    if (i % 4 == 3) {  // a capsule lying down, rolled across its length
      auto* c = g->AddComponent<CapsuleCollider>();
      c->radius = 0.05f;
      c->height = 0.3f;
      c->direction = 0;
      g->transform()->SetRotation(Quaternion::Euler(0, -a * 57.3f, 0));
    } else {
      g->AddComponent<SphereCollider>()->radius = 0.05f;
    }
    auto* rb = g->AddComponent<Rigidbody>();
    rb->mass = 0.1f;
    rb->SetVelocity(v);
  }
  Engine::Step(Time::fixedDeltaTime);
}

struct Side {
  double wallUs = 0, cpuUs = 0, callbacks = 0;
  long steps = 0;
  void Round(const std::shared_ptr<Mesh>& floor, bool corrected, bool boxes) {
    MeshEdges::SetEnabled(corrected);
    BuildScene(floor, boxes);
    long long calls0 = MeshEdges::Callbacks();
    auto w0 = std::chrono::steady_clock::now();
    double c0 = CpuUs();
    for (int i = 0; i < kSteps; ++i) Engine::Step(Time::fixedDeltaTime);
    cpuUs += CpuUs() - c0;
    wallUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - w0).count();
    callbacks += static_cast<double>(MeshEdges::Callbacks() - calls0);
    steps += kSteps;
  }
};

void Run(benchmark::State& state, bool boxes) {
  FlatFaces::SetEnabled(false);  // the seams are what is measured: keep the floor's grid
  auto floor = GridFloor(4.05f, 27);
  Side on, off;
  long round = 0;
  for (auto _ : state) {
    if (++round % 2) {
      on.Round(floor, true, boxes);
      off.Round(floor, false, boxes);
    } else {
      off.Round(floor, false, boxes);
      on.Round(floor, true, boxes);
    }
  }
  MeshEdges::SetEnabled(true);
  FlatFaces::SetEnabled(true);
  Engine::Shutdown();
  auto per = [](double v, long n) { return n ? v / static_cast<double>(n) : 0.0; };
  state.counters["us_step_corrected"] = per(on.wallUs, on.steps);
  state.counters["us_step_uncorrected"] = per(off.wallUs, off.steps);
  state.counters["x_uncorrected"] = off.wallUs > 0 ? on.wallUs / off.wallUs : 0;
  state.counters["x_uncorrected_cpu"] = off.cpuUs > 0 ? on.cpuUs / off.cpuUs : 0;
  state.counters["callbacks_step"] = per(on.callbacks, on.steps);
  if (!boxes) state.counters["ns_per_callback_cpu"] = on.callbacks > 0 ? (on.cpuUs - off.cpuUs) * 1e3 / on.callbacks : 0;
}

void BM_MeshContacts(benchmark::State& state) { Run(state, false); }

void BM_MeshShapeBuild(benchmark::State& state) {
  std::string err;
  auto model = GltfModel::Load(std::string(VOSTREL_ASSETS) + "/models/dining_table.glb", VOSTREL_ASSETS, err);
  if (!model) {
    state.SkipWithError(err.c_str());
    return;
  }
  FlatFaces::SetEnabled(false);  // the seams of the model's own grid
  Engine::Shutdown();
  Physics::Install();
  SceneManager::CreateEmptyScene("Bench");
  GameObject* g = GameObject::Create("Table");
  auto* filter = g->AddComponent<MeshFilter>();
  g->AddComponent<MeshCollider>();
  double cpu[2] = {0, 0};
  long n[2] = {0, 0};
  long round = 0;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      bool on = (round + k) % 2 == 0;
      MeshEdges::SetEnabled(on);
      filter->mesh = std::make_shared<Mesh>(*model);  // a new mesh: nothing cached
      double c0 = CpuUs();
      Engine::Step(Time::fixedDeltaTime);
      cpu[on] += CpuUs() - c0;
      ++n[on];
    }
    ++round;
  }
  MeshEdges::SetEnabled(true);
  FlatFaces::SetEnabled(true);
  Engine::Shutdown();
  state.counters["cpu_us_with_seams"] = n[1] ? cpu[1] / static_cast<double>(n[1]) : 0;
  state.counters["cpu_us_without"] = n[0] ? cpu[0] / static_cast<double>(n[0]) : 0;
  state.counters["x_without_cpu"] = cpu[0] > 0 ? cpu[1] / cpu[0] : 0;
  state.counters["triangles"] = static_cast<double>(model->submeshes.empty() ? 0 : model->submeshes[0].size() / 3);
}
void BM_BoxesOnMesh(benchmark::State& state) { Run(state, true); }

// One side of the merged-floor comparison: build the scene with or without the new handling,
// step it, note the cost and how many boxes are still awake at the end.
constexpr int kMergeSteps = 150;  // 3 s: a box at rest sleeps after 2 s of it

struct MergeSide {
  double wallUs = 0, cpuUs = 0, awake = 0;
  long steps = 0, rounds = 0;
  void Round(const std::shared_ptr<Mesh>& floor, bool merged) {
    FlatFaces::SetEnabled(merged);
    MeshEdges::SetBoxContactsEnabled(merged);
    floor->version++;  // the shape is built again with this side's setting
    BuildScene(floor, true);
    auto w0 = std::chrono::steady_clock::now();
    double c0 = CpuUs();
    for (int i = 0; i < kMergeSteps; ++i) Engine::Step(Time::fixedDeltaTime);
    cpuUs += CpuUs() - c0;
    wallUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - w0).count();
    for (Rigidbody* rb : FindObjectsOfType<Rigidbody>()) awake += rb->IsSleeping() ? 0 : 1;
    steps += kMergeSteps;
    ++rounds;
  }
};

void BM_BoxesOnMergedMesh(benchmark::State& state) {
  auto floor = GridFloor(4.05f, 27);
  MergeSide now, before;
  long round = 0;
  for (auto _ : state) {
    if (++round % 2) {
      now.Round(floor, true);
      before.Round(floor, false);
    } else {
      before.Round(floor, false);
      now.Round(floor, true);
    }
  }
  FlatFaces::SetEnabled(true);
  MeshEdges::SetBoxContactsEnabled(true);
  Engine::Shutdown();
  auto per = [](double v, long n) { return n ? v / static_cast<double>(n) : 0.0; };
  state.counters["us_step_merged"] = per(now.wallUs, now.steps);
  state.counters["us_step_grid"] = per(before.wallUs, before.steps);
  state.counters["x_grid"] = before.wallUs > 0 ? now.wallUs / before.wallUs : 0;
  state.counters["x_grid_cpu"] = before.cpuUs > 0 ? now.cpuUs / before.cpuUs : 0;
  state.counters["awake_at_3s_merged"] = per(now.awake, now.rounds);
  state.counters["awake_at_3s_grid"] = per(before.awake, before.rounds);
}

void BM_FurnitureShapes(benchmark::State& state) {
  const char* names[] = {"plant", "tv_stand", "bookshelf", "chair", "dining_table", "floor_lamp", "armchair",
                         "coffee_table", "sofa"};
  std::vector<std::shared_ptr<Mesh>> models;
  double triangles = 0;
  for (const char* n : names) {
    std::string err;
    auto m = GltfModel::Load(std::string(VOSTREL_ASSETS) + "/models/" + n + ".glb", VOSTREL_ASSETS, err);
    if (!m) {
      state.SkipWithError(err.c_str());
      return;
    }
    for (auto& sm : m->submeshes) triangles += static_cast<double>(sm.size() / 3);
    models.push_back(m);
  }
  double merged = 0;
  for (auto& m : models)
    for (auto& sm : FlatFaces::Merge(m->vertices, m->submeshes)) merged += static_cast<double>(sm.indices.size() / 3);
  Engine::Shutdown();
  Physics::Install();
  SceneManager::CreateEmptyScene("Bench");
  std::vector<MeshFilter*> filters;
  for (size_t i = 0; i < models.size(); ++i) {
    GameObject* g = GameObject::Create("Furniture");
    g->transform()->SetPosition({3.0f * static_cast<float>(i), 0, 0});
    filters.push_back(g->AddComponent<MeshFilter>());
    g->AddComponent<MeshCollider>();
  }
  double cpu[2] = {0, 0};
  long n[2] = {0, 0};
  long round = 0;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      bool on = (round + k) % 2 == 0;
      FlatFaces::SetEnabled(on);
      for (size_t i = 0; i < models.size(); ++i) filters[i]->mesh = std::make_shared<Mesh>(*models[i]);
      double c0 = CpuUs();
      Engine::Step(Time::fixedDeltaTime);
      cpu[on] += CpuUs() - c0;
      ++n[on];
    }
    ++round;
  }
  FlatFaces::SetEnabled(true);
  Engine::Shutdown();
  state.counters["cpu_us_merged"] = n[1] ? cpu[1] / static_cast<double>(n[1]) : 0;
  state.counters["cpu_us_own_triangles"] = n[0] ? cpu[0] / static_cast<double>(n[0]) : 0;
  state.counters["x_own_triangles_cpu"] = cpu[0] > 0 ? cpu[1] / cpu[0] : 0;
  state.counters["triangles"] = triangles;
  state.counters["triangles_merged"] = merged;
}

}  // namespace

BENCHMARK(BM_MeshContacts)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_BoxesOnMesh)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_MeshShapeBuild)->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK(BM_BoxesOnMergedMesh)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FurnitureShapes)->Unit(benchmark::kMicrosecond)->MinTime(1);

BENCHMARK_MAIN();
