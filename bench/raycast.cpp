// Ray casts through our layer (Physics::RaycastNonAlloc: layer mask, trigger rule, one hit per
// collider, hit record with texture coordinates) against Bullet's own rayTest on a bare collision
// world of the same shapes at the same poses, the layer mask given as Bullet's filter mask: a
// room of 2,000 colliders (boxes, spheres, capsules, triangle meshes, bodies). Both sides cast
// the same 256 rays in each round, interleaved round by round. Goal: ratio at most 1.3 and no
// heap allocation per cast.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ray.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshFilter.h"
#include "support/AllocCounter.h"
#include "support/BareBullet.h"

namespace {

using namespace eng;

constexpr int kColliders = 2000;
constexpr float kRayLength = 60;

std::vector<Ray>& Rays() {
  static std::vector<Ray> rays;
  return rays;
}

// A 50 x 40 grid of things on two floors, and a fixed fan of rays across it.
void BuildScene() {
  static bool built = false;
  if (built) return;
  built = true;
  Engine::Shutdown();
  SceneManager::CreateEmptyScene("RaycastBench");
  Physics::Install();
  auto cube = Mesh::Primitive("Cube");
  auto sphere = Mesh::Primitive("Sphere");
  int made = 0;
  for (int z = 0; z < 40 && made < kColliders; ++z)
    for (int x = 0; x < 50 && made < kColliders; ++x, ++made) {
      GameObject* g = GameObject::Create("Item");
      float y = ((x + z) % 2) * 2.0f;
      g->transform()->SetPosition({x * 1.6f, y, z * 1.6f});
      g->transform()->SetEulerAngles({0, static_cast<float>((x * 13 + z * 7) % 90), 0});
      g->layer = (x + z) % 5 == 0 ? 9 : 0;
      switch ((x * 3 + z) % 10) {
        case 0: case 1: case 2: case 3: g->AddComponent<BoxCollider>()->size = {0.8f, 0.8f, 0.8f}; break;
        case 4: case 5: g->AddComponent<SphereCollider>()->radius = 0.45f; break;
        case 6: g->AddComponent<CapsuleCollider>()->radius = 0.3f; break;
        case 7: {
          g->AddComponent<MeshFilter>()->mesh = (x % 2) ? cube : sphere;
          g->AddComponent<MeshCollider>();
          break;
        }
        case 8: {
          g->AddComponent<BoxCollider>()->size = {0.6f, 0.6f, 0.6f};
          auto* rb = g->AddComponent<Rigidbody>();
          rb->isKinematic = true;
          break;
        }
        default: {
          auto* c = g->AddComponent<BoxCollider>();
          c->size = {1.2f, 1.2f, 1.2f};
          c->isTrigger = (x % 4) == 0;
          break;
        }
      }
    }
  Physics::Simulate(0.02f);
  auto& rays = Rays();
  for (int i = 0; i < 256; ++i) {
    float a = i * 0.37f;
    Vector3 o{-5.0f + (i % 16) * 5.0f, 0.3f + (i % 3) * 1.0f, -5.0f};
    Vector3 d{std::sin(a) * 0.6f, (i % 7 - 3) * 0.02f, 1};
    rays.emplace_back(o, d);
  }
}

// One round: the 256 rays through our layer, then the same 256 through bare Bullet.
void RunOurs(benchmark::State& state, int capacity, int mask) {
  BuildScene();
  const auto& rays = Rays();
  bench::BareRayWorld bare(PhysicsWorld::Get().world());
  std::vector<RaycastHit> buffer(static_cast<size_t>(capacity));
  for (int k = 0; k < 256; ++k) Physics::RaycastNonAlloc(rays[k], buffer, kRayLength, mask);  // warm-up
  size_t hits = 0, bareHits = 0;
  long long allocs = 0;
  double ours = 0, bullet = 0;
  for (auto _ : state) {
    alloccount::Start();
    auto t0 = std::chrono::steady_clock::now();
    for (const Ray& r : rays) {
      hits += Physics::RaycastNonAlloc(r, buffer, kRayLength, mask) > 0;
      benchmark::DoNotOptimize(buffer[0].point);
    }
    auto t1 = std::chrono::steady_clock::now();
    allocs += alloccount::Stop();
    for (const Ray& r : rays) {
      btVector3 from(r.origin.x, r.origin.y, r.origin.z);
      btVector3 to = from + btVector3(r.direction.x, r.direction.y, r.direction.z).normalized() * kRayLength;
      bareHits += capacity == 1 ? bare.Cast(from, to, mask) : bare.CastAll(from, to, mask) > 0;
    }
    auto t2 = std::chrono::steady_clock::now();
    ours += std::chrono::duration<double, std::nano>(t1 - t0).count();
    bullet += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  double casts = static_cast<double>(state.iterations()) * static_cast<double>(rays.size());
  state.counters["ns_per_cast"] = ours / casts;
  state.counters["bullet_ns_per_cast"] = bullet / casts;
  state.counters["x_bullet"] = bullet > 0 ? ours / bullet : 0;
  state.counters["hit_share"] = static_cast<double>(hits) / casts;
  state.counters["bullet_hit_share"] = static_cast<double>(bareHits) / casts;
  state.counters["allocs_per_cast"] = static_cast<double>(allocs) / casts;
  state.counters["colliders"] = static_cast<double>(PhysicsWorld::Get().colliderCount());
}

// The pick ray: one-element buffer, every layer but "Ignore Raycast"; Bullet's closest hit.
void BM_RaycastNonAlloc(benchmark::State& state) { RunOurs(state, 1, Physics::kDefaultRaycastLayers); }
BENCHMARK(BM_RaycastNonAlloc);

// A layer mask that leaves some colliders out, as a pick mask does.
void BM_RaycastNonAllocMasked(benchmark::State& state) { RunOurs(state, 1, ~(1 << 9)); }
BENCHMARK(BM_RaycastNonAllocMasked);

// Four hits per cast, nearest first; Bullet's all-hits callback (unsorted) as the baseline.
void BM_RaycastNonAlloc4(benchmark::State& state) { RunOurs(state, 4, Physics::kDefaultRaycastLayers); }
BENCHMARK(BM_RaycastNonAlloc4);

}  // namespace

BENCHMARK_MAIN();
