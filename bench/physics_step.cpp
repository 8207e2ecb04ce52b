// One physics step through our layer (transform sync in and out, trigger tests and callbacks)
// against a bare Bullet world holding the same bodies and the same 50 trigger volumes, built as a
// mirror of ours (same shapes, poses, masses, friction, damping, sleep thresholds, pool sizes).
// Both worlds live side by side and are stepped alternately in the same benchmark, each side timed
// on its own clocks (wall and thread processor time). Scenes:
// - Pile500: 500 bodies falling onto a floor through 50 triggers, rebuilt every 100 steps (all
//   awake, most of the cost is Bullet's contacts).
// - House: a level at rest: floor, walls, 100 pieces of furniture, 300 pieces of trash asleep on
//   the floor, 50 trigger volumes over them, and one kinematic mover (the player) walking a circle
//   through the volumes. Most pairs cannot change from one step to the next.
// - Pile2000: 2,000 bodies falling into a walled pit (pool sizes and heap allocations per step).
// Reported: microseconds per step on each side, their ratio (`x_bare_bullet`, goal at most 1.0),
// trigger pairs on each side, heap allocations per step on each side once warm.
#include <benchmark/benchmark.h>

#include <time.h>

#include <LinearMath/btPoolAllocator.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TouchIslands.h"
#include "support/AllocCounter.h"

namespace {

using namespace eng;

constexpr int kTriggers = 50;
double g_triggerTests = 0;  // trigger pairs tested geometrically, summed over our timed steps
double g_staySends = 0;     // objects sent OnTriggerStay, summed over our timed steps
double g_triggersReused = 0;  // triggers that kept their whole answer, summed likewise

struct TriggerCounter : Component {
  long events = 0;
  void OnTriggerEnter(Collider*) override { ++events; }
  void OnTriggerStay(Collider*) override { ++events; }
  void OnTriggerExit(Collider*) override { ++events; }
};

double CpuUs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// What one side of a benchmark spent.
struct Side {
  double wallUs = 0, cpuUs = 0;
  long steps = 0;
  double pairs = 0;
  long counted = 0;
  long long allocs = 0, bulletAllocs = 0, bulletRequests = 0;

  template <class F>
  void Run(bool count, F&& step) {
    if (count) alloccount::Start();
    double c0 = CpuUs();
    auto t0 = std::chrono::steady_clock::now();
    pairs += static_cast<double>(step());
    wallUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    cpuUs += CpuUs() - c0;
    if (count) {
      allocs += alloccount::Stop();
      bulletAllocs += alloccount::bulletAllocations;
      bulletRequests += alloccount::bulletRequests;
      ++counted;
    }
    ++steps;
  }
};

void Report(benchmark::State& state, const Side& ours, const Side& bare) {
  auto per = [](double v, long n) { return n ? v / static_cast<double>(n) : 0.0; };
  state.counters["us_per_step"] = per(ours.wallUs, ours.steps);
  state.counters["cpu_us_per_step"] = per(ours.cpuUs, ours.steps);
  state.counters["bare_us_per_step"] = per(bare.wallUs, bare.steps);
  state.counters["bare_cpu_us_per_step"] = per(bare.cpuUs, bare.steps);
  if (bare.wallUs > 0) state.counters["x_bare_bullet"] = ours.wallUs / bare.wallUs;
  if (bare.cpuUs > 0) state.counters["x_bare_bullet_cpu"] = ours.cpuUs / bare.cpuUs;
  state.counters["trigger_pairs"] = per(ours.pairs, ours.steps);
  state.counters["trigger_tests_per_step"] = per(g_triggerTests, ours.steps);
  state.counters["stay_sends_per_step"] = per(g_staySends, ours.steps);
  state.counters["triggers_reused_per_step"] = per(g_triggersReused, ours.steps);
  g_triggersReused = 0;
  g_triggerTests = 0;
  g_staySends = 0;
  state.counters["bare_trigger_pairs"] = per(bare.pairs, bare.steps);
  if (ours.counted) {
    state.counters["allocs_per_step"] = per(static_cast<double>(ours.allocs), ours.counted);
    state.counters["bullet_allocs"] = static_cast<double>(ours.bulletAllocs);
    state.counters["bullet_requests_per_step"] = per(static_cast<double>(ours.bulletRequests), ours.counted);
  }
  if (bare.counted) {
    state.counters["bare_allocs_per_step"] = per(static_cast<double>(bare.allocs), bare.counted);
    state.counters["bare_bullet_allocs"] = static_cast<double>(bare.bulletAllocs);
  }
}

btDefaultCollisionConfiguration* PoolsOf(btDiscreteDynamicsWorld* w) {
  return static_cast<btDefaultCollisionConfiguration*>(
      static_cast<btCollisionDispatcher*>(w->getDispatcher())->getCollisionConfiguration());
}

// A bare Bullet world with a copy of every object of ours: a bare game's step, reading trigger
// overlaps from the dispatcher's manifolds. Static objects and triggers are tested in the first
// step, then put to sleep as Bullet does with static bodies, so pairs of sleeping objects are not
// tested again (their manifolds keep the overlaps).
struct BareWorld {
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<btCollisionObject*> statics;
  std::unordered_map<const btCollisionObject*, btCollisionObject*> twin;
  int steps = 0;

  BareWorld() {
    btDiscreteDynamicsWorld* src = PhysicsWorld::Get().world();
    auto* srcConfig = PoolsOf(src);
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = srcConfig->getPersistentManifoldPool()->getMaxCount();
    info.m_defaultMaxCollisionAlgorithmPoolSize = srcConfig->getCollisionAlgorithmPool()->getMaxCount();
    config = std::make_unique<btDefaultCollisionConfiguration>(info);
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    // Our island rule (islands over touching pairs only), so both sides put the same bodies to sleep.
    world = std::make_unique<eng::TouchIslandWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->setGravity(src->getGravity());
    // Our world's settings: contact order independent of heap addresses, and boxes recomputed only
    // for objects that move.
    world->getDispatchInfo().m_deterministicOverlappingPairs = true;
    world->setForceUpdateAllAabbs(false);
    const auto& arr = src->getCollisionObjectArray();
    for (int i = 0; i < arr.size(); ++i) {
      const btCollisionObject* o = arr[i];
      if (const btRigidBody* rb = btRigidBody::upcast(o)) {
        btVector3 inv = rb->getInvInertiaDiagLocal();
        btVector3 inertia(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0, inv.z() > 0 ? 1 / inv.z() : 0);
        btScalar mass = rb->getInvMass() > 0 ? 1 / rb->getInvMass() : 0;
        btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, const_cast<btCollisionShape*>(rb->getCollisionShape()),
                                                    inertia);
        ci.m_startWorldTransform = rb->getWorldTransform();
        ci.m_friction = rb->getFriction();
        ci.m_restitution = rb->getRestitution();
        ci.m_linearDamping = rb->getLinearDamping();
        ci.m_angularDamping = rb->getAngularDamping();
        ci.m_linearSleepingThreshold = rb->getLinearSleepingThreshold();
        ci.m_angularSleepingThreshold = rb->getAngularSleepingThreshold();
        auto b = std::make_unique<btRigidBody>(ci);
        b->setCollisionFlags(rb->getCollisionFlags());
        b->setFlags(rb->getFlags());
        b->setGravity(rb->getGravity());
        b->setLinearFactor(rb->getLinearFactor());
        b->setAngularFactor(rb->getAngularFactor());
        b->setCcdMotionThreshold(rb->getCcdMotionThreshold());
        b->setCcdSweptSphereRadius(rb->getCcdSweptSphereRadius());
        world->addRigidBody(b.get());
        if (b->isKinematicObject()) b->setActivationState(DISABLE_DEACTIVATION);
        twin[o] = b.get();
        objects.push_back(std::move(b));
      } else {
        auto c = std::make_unique<btCollisionObject>();
        c->setCollisionShape(const_cast<btCollisionShape*>(o->getCollisionShape()));
        c->setWorldTransform(o->getWorldTransform());
        c->setCollisionFlags(o->getCollisionFlags());
        c->setFriction(o->getFriction());
        c->setRestitution(o->getRestitution());
        bool trigger = (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
        if (trigger)
          world->addCollisionObject(c.get(), btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::AllFilter);
        else
          world->addCollisionObject(c.get(), btBroadphaseProxy::StaticFilter,
                                    btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        statics.push_back(c.get());
        twin[o] = c.get();
        objects.push_back(std::move(c));
      }
    }
  }
  ~BareWorld() {
    for (auto& o : objects) {
      if (auto* rb = btRigidBody::upcast(o.get()))
        world->removeRigidBody(rb);
      else
        world->removeCollisionObject(o.get());
    }
  }
  static bool IsTrigger(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
  }
  // One step; the trigger overlaps a bare game learns from the manifolds.
  size_t Step() {
    world->stepSimulation(Time::fixedDeltaTime, 0, Time::fixedDeltaTime);
    if (++steps == 1)
      for (btCollisionObject* s : statics) s->forceActivationState(ISLAND_SLEEPING);
    size_t overlaps = 0;
    int n = dispatcher->getNumManifolds();
    for (int m = 0; m < n; ++m) {
      btPersistentManifold* pm = dispatcher->getManifoldByIndexInternal(m);
      if (!IsTrigger(pm->getBody0()) && !IsTrigger(pm->getBody1())) continue;
      // Points up to Bullet's contact margin (2 cm) apart stay in a manifold: only one at or
      // below zero distance is an overlap.
      for (int k = 0; k < pm->getNumContacts(); ++k)
        if (pm->getContactPoint(k).getDistance() <= 0) {
          ++overlaps;
          break;
        }
    }
    return overlaps;
  }
};

GameObject* Box(const char* name, Vector3 pos, Vector3 size) {
  GameObject* g = GameObject::Create(name);
  g->transform()->SetPosition(pos);
  g->AddComponent<BoxCollider>()->size = size;
  return g;
}

void AddTriggers(Vector3 (*pos)(int), Vector3 size) {
  for (int i = 0; i < kTriggers; ++i) {
    GameObject* t = GameObject::Create("Volume");
    t->transform()->SetPosition(pos(i));
    auto* c = t->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = true;
    t->AddComponent<TriggerCounter>();
  }
}

void NewScene() {
  Engine::Shutdown();
  SceneManager::CreateEmptyScene("StepBench");
  Physics::Install();
}

size_t OurStep() {
  Physics::Simulate(Time::fixedDeltaTime);
  g_triggerTests += static_cast<double>(PhysicsWorld::Get().triggerTestsLastStep());
  g_staySends += static_cast<double>(PhysicsWorld::Get().staySendsLastStep());
  g_triggersReused += static_cast<double>(PhysicsWorld::Get().triggersReusedLastStep());
  return PhysicsWorld::Get().triggerPairCount();
}

// [SECTION] Pile500: every body awake and falling.

constexpr int kPileBodies = 500;
constexpr int kStepsPerPile = 100;  // two seconds: every body is still awake and moving

Vector3 PileStart(int i) {
  int layer = i / 100, k = i % 100;
  return {(k % 10) * 1.1f - 5 + (layer % 2) * 0.3f, 1.0f + layer * 1.2f, (k / 10) * 1.1f - 5};
}

Vector3 PileTrigger(int i) { return {(i % 10) * 1.2f - 6, 0.5f + (i / 10) * 0.8f, (i / 10) * 2.0f - 5}; }

void BuildPile(int bodies, Vector3 (*start)(int), float pit) {
  NewScene();
  Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
  if (pit > 0) {
    for (int s = -1; s <= 1; s += 2) {
      Box("Wall", {s * (pit + 0.5f), 10, 0}, {1, 20, 2 * pit + 2});
      Box("Wall", {0, 10, s * (pit + 0.5f)}, {2 * pit + 2, 20, 1});
    }
  }
  for (int i = 0; i < bodies; ++i) {
    GameObject* g = GameObject::Create("Body");
    g->transform()->SetPosition(start(i));
    if (i % 2)
      g->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    else
      g->AddComponent<SphereCollider>()->radius = 0.3f;
    g->AddComponent<Rigidbody>();
  }
  AddTriggers(PileTrigger, {1.5f, 1, 1.5f});
  PhysicsWorld::Get().Prepare();
}

void BM_StepPile500(benchmark::State& state) {
  Side ours, bare;
  std::unique_ptr<BareWorld> mirror;
  int step = kStepsPerPile;
  long round = 0;
  for (auto _ : state) {
    if (step == kStepsPerPile) {
      state.PauseTiming();
      mirror.reset();
      BuildPile(kPileBodies, PileStart, 0);
      mirror = std::make_unique<BareWorld>();
      step = 0;
      state.ResumeTiming();
    }
    // Allocations in the second second of each scene: a new world grows its arrays first.
    const bool count = step >= kStepsPerPile / 2;
    if (++round % 2) {
      ours.Run(count, OurStep);
      bare.Run(count, [&] { return mirror->Step(); });
    } else {
      bare.Run(count, [&] { return mirror->Step(); });
      ours.Run(count, OurStep);
    }
    ++step;
  }
  Report(state, ours, bare);
  mirror.reset();
  Engine::Shutdown();
}

// [SECTION] House: a level at rest with one walker.

constexpr int kWarmSteps = 150;  // three seconds: the trash has settled and sleeps

Vector3 HouseTrigger(int i) { return {(i % 10) * 2.0f - 9, 0.55f, (i / 10) * 4.0f - 8 + (i % 2) * 1.1f}; }

Vector3 WalkerAt(long step) {
  float a = static_cast<float>(step) * Time::fixedDeltaTime * 0.3f;
  return {7 * std::cos(a), 1.3f, 7 * std::sin(a)};
}

Rigidbody* BuildHouse() {
  NewScene();
  Box("Floor", {0, -0.5f, 0}, {24, 1, 24});
  for (int s = -1; s <= 1; s += 2) {
    Box("Wall", {s * 12.0f, 1.5f, 0}, {0.2f, 3, 24});
    Box("Wall", {0, 1.5f, s * 12.0f}, {24, 3, 0.2f});
  }
  // Furniture on a 2.2 m grid; trash in the aisles between, each piece on its own.
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      float w = 0.8f + 0.08f * static_cast<float>((i * 7 + j * 3) % 10), h = 0.5f + 0.07f * static_cast<float>((i + j * 5) % 10);
      Box("Furniture", {i * 2.2f - 9.9f, h / 2, j * 2.2f - 9.9f}, {w, h, w});
      for (int k = 0; k < 3; ++k) {
        GameObject* g = GameObject::Create("Trash");
        g->transform()->SetPosition({i * 2.2f - 8.8f + (k - 1) * 0.4f, 0.15f, j * 2.2f - 8.8f});
        if ((i + j + k) % 2)
          g->AddComponent<BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
        else
          g->AddComponent<SphereCollider>()->radius = 0.15f;
        g->AddComponent<Rigidbody>();
      }
    }
  AddTriggers(HouseTrigger, {1.5f, 1.2f, 1.5f});
  GameObject* walker = Box("Walker", WalkerAt(0), {0.6f, 1.6f, 0.6f});
  auto* rb = walker->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  PhysicsWorld::Get().Prepare();
  return rb;
}

void BM_StepHouse(benchmark::State& state) {
  Side ours, bare;
  Rigidbody* walker = BuildHouse();
  BareWorld mirror;
  auto* bareWalker = static_cast<btRigidBody*>(mirror.twin.at(PhysicsWorld::StateOf(walker).body.get()));
  long step = 0;
  auto ourStep = [&] {
    walker->MovePosition(WalkerAt(step + 1));
    return OurStep();
  };
  auto bareStep = [&] {
    Vector3 p = WalkerAt(step + 1);
    bareWalker->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    return mirror.Step();
  };
  for (; step < kWarmSteps; ++step) {
    ourStep();
    bareStep();
  }
  g_triggerTests = 0;
  g_staySends = 0;
  g_triggersReused = 0;
  for (auto _ : state) {
    if (step % 2) {
      ours.Run(true, ourStep);
      bare.Run(true, bareStep);
    } else {
      bare.Run(true, bareStep);
      ours.Run(true, ourStep);
    }
    ++step;
  }
  Report(state, ours, bare);
  int awake = 0;
  for (const auto& o : mirror.objects)
    if (auto* rb = btRigidBody::upcast(o.get())) awake += rb->isActive() && !rb->isStaticOrKinematicObject();
  state.counters["bare_awake_bodies"] = awake;
}

// [SECTION] Pile2000: contact and algorithm pools.

constexpr int kBigPile = 2000;
constexpr int kBigWarm = 100;
constexpr int kBigSteps = 100;

Vector3 BigPileStart(int i) {
  int layer = i / 144, k = i % 144;
  return {(k % 12) * 0.62f - 3.4f + (layer % 2) * 0.15f, 0.5f + layer * 0.7f, (k / 12) * 0.62f - 3.4f};
}

void BM_StepPile2000(benchmark::State& state) {
  Side ours, bare;
  std::unique_ptr<BareWorld> mirror;
  int step = kBigSteps;
  int manifoldPeak = 0, algorithmPeak = 0;
  for (auto _ : state) {
    if (step == kBigSteps) {
      state.PauseTiming();
      mirror.reset();
      BuildPile(kBigPile, BigPileStart, 4);
      mirror = std::make_unique<BareWorld>();
      for (int i = 0; i < kBigWarm; ++i) {
        Physics::Simulate(Time::fixedDeltaTime);
        mirror->Step();
      }
      step = 0;
      state.ResumeTiming();
    }
    if (step % 2) {
      ours.Run(true, OurStep);
      bare.Run(true, [&] { return mirror->Step(); });
    } else {
      bare.Run(true, [&] { return mirror->Step(); });
      ours.Run(true, OurStep);
    }
    ++step;
    manifoldPeak = std::max(manifoldPeak, PoolsOf(PhysicsWorld::Get().world())->getPersistentManifoldPool()->getUsedCount());
    algorithmPeak = std::max(algorithmPeak, PoolsOf(PhysicsWorld::Get().world())->getCollisionAlgorithmPool()->getUsedCount());
  }
  Report(state, ours, bare);
  auto* cfg = PoolsOf(PhysicsWorld::Get().world());
  state.counters["manifold_pool"] = cfg->getPersistentManifoldPool()->getMaxCount();
  state.counters["manifolds_peak"] = manifoldPeak;
  state.counters["algorithm_pool"] = cfg->getCollisionAlgorithmPool()->getMaxCount();
  state.counters["algorithms_peak"] = algorithmPeak;
  mirror.reset();
  Engine::Shutdown();
}

// [SECTION] Body removal: unloading a scene of resting bodies, 10,000 against 1,000.

// A scene of `bodies` 0.5 m boxes with a Rigidbody each, resting on one floor on a 1.2 m grid,
// placed and stepped twice (so their broadphase pairs with the floor and their contacts exist).
void BuildRestingBodies(int bodies) {
  NewScene();
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(bodies))));
  const float extent = static_cast<float>(side) * 1.2f + 2;
  for (int i = 0; i < bodies; ++i) {
    GameObject* g = Box("Body", {static_cast<float>(i % side) * 1.2f - extent / 2 + 1, 0.25f,
                                 static_cast<float>(i / side) * 1.2f - extent / 2 + 1},
                        {0.5f, 0.5f, 0.5f});
    g->AddComponent<Rigidbody>();
  }
  Box("Floor", {0, -0.5f, 0}, {extent, 1, extent});
  for (int f = 0; f < 2; ++f) Engine::Step(Time::fixedDeltaTime);
}

// Each round unloads one 10,000-body scene and ten 1,000-body scenes (the side that goes first
// alternates), each right after its own build with the last-level cache overwritten first, as
// after a played level; medians over rounds. Goal: `x_10k_vs_1k` within 1.5.
void BM_RemoveBodies(benchmark::State& state) {
  constexpr int kSmall = 1000, kLarge = 10000, kSmallPerRound = kLarge / kSmall;
  std::vector<unsigned char> evict(96u << 20);  // three times the last-level cache
  unsigned sink = 0;
  auto unload = [&](int bodies, double& wall, double& cpu) {
    BuildRestingBodies(bodies);
    if (PhysicsWorld::Get().bodyCount() != static_cast<size_t>(bodies)) state.SkipWithError("bodies not placed");
    for (size_t i = 0; i < evict.size(); i += 64) evict[i] = static_cast<unsigned char>(evict[i] + 1);
    for (size_t i = 0; i < evict.size(); i += 4096) sink += evict[i];
    const double c0 = CpuUs();
    auto t0 = std::chrono::steady_clock::now();
    Engine::Shutdown();
    wall += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    cpu += CpuUs() - c0;
  };
  std::vector<double> small, large, smallCpu, largeCpu, ratio, ratioCpu;
  bool smallFirst = true;
  for (auto _ : state) {
    double sw = 0, sc = 0, lw = 0, lc = 0;
    auto runSmall = [&] {
      for (int k = 0; k < kSmallPerRound; ++k) unload(kSmall, sw, sc);
    };
    if (smallFirst) runSmall();
    unload(kLarge, lw, lc);
    if (!smallFirst) runSmall();
    smallFirst = !smallFirst;
    small.push_back(sw / kLarge);  // both sides removed kLarge bodies this round
    large.push_back(lw / kLarge);
    smallCpu.push_back(sc / kLarge);
    largeCpu.push_back(lc / kLarge);
    ratio.push_back(sw > 0 ? lw / sw : 0);
    ratioCpu.push_back(sc > 0 ? lc / sc : 0);
  }
  benchmark::DoNotOptimize(sink);
  auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  };
  state.counters["rounds"] = static_cast<double>(ratio.size());
  state.counters["unload_us_per_body_1k"] = median(small);
  state.counters["unload_us_per_body_10k"] = median(large);
  state.counters["unload_cpu_us_per_body_1k"] = median(smallCpu);
  state.counters["unload_cpu_us_per_body_10k"] = median(largeCpu);
  state.counters["x_10k_vs_1k"] = median(ratio);
  state.counters["x_10k_vs_1k_cpu"] = median(ratioCpu);
}

BENCHMARK(BM_StepPile500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepHouse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepPile2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveBodies)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
