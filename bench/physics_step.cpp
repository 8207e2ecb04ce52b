// One physics step of a scene with 500 moving bodies and 50 trigger volumes, through our layer
// (transform sync in and out, trigger contact tests and callbacks), and Bullet's own step of
// the same bodies and the same 50 trigger volumes (no-contact-response objects, their overlaps
// read from the dispatcher's manifolds as a bare Bullet game would) as a reference.
// Reported: microseconds per step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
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
#include "support/AllocCounter.h"

namespace {

using namespace eng;

constexpr int kBodies = 500;
constexpr int kTriggers = 50;
constexpr int kStepsPerScene = 100;  // two seconds: every body is still awake and moving

struct TriggerCounter : Component {
  long events = 0;
  void OnTriggerEnter(Collider*) override { ++events; }
  void OnTriggerStay(Collider*) override { ++events; }
  void OnTriggerExit(Collider*) override { ++events; }
};

Vector3 BodyStart(int i) {
  int layer = i / 100, k = i % 100;
  return {(k % 10) * 1.1f - 5 + (layer % 2) * 0.3f, 1.0f + layer * 1.2f, (k / 10) * 1.1f - 5};
}

Vector3 TriggerPos(int i) { return {(i % 10) * 1.2f - 6, 0.5f + (i / 10) * 0.8f, (i / 10) * 2.0f - 5}; }

std::vector<TriggerCounter*> BuildScene() {
  Engine::Shutdown();
  SceneManager::CreateEmptyScene("StepBench");
  Physics::Install();
  GameObject* floor = GameObject::Create("Floor");
  floor->transform()->SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
  for (int i = 0; i < kBodies; ++i) {
    GameObject* g = GameObject::Create("Body");
    g->transform()->SetPosition(BodyStart(i));
    if (i % 2)
      g->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    else
      g->AddComponent<SphereCollider>()->radius = 0.3f;
    g->AddComponent<Rigidbody>();
  }
  std::vector<TriggerCounter*> counters;
  for (int i = 0; i < kTriggers; ++i) {
    GameObject* t = GameObject::Create("Volume");
    t->transform()->SetPosition(TriggerPos(i));
    auto* c = t->AddComponent<BoxCollider>();
    c->size = {1.5f, 1, 1.5f};
    c->isTrigger = true;
    counters.push_back(t->AddComponent<TriggerCounter>());
  }
  return counters;
}

double g_bareUs = 0;

void BM_PhysicsStep500Bodies50Triggers(benchmark::State& state) {
  auto counters = BuildScene();
  int step = 0;
  double total = 0;
  long events = 0;
  size_t pairs = 0, counted = 0;
  alloccount::allocations = 0;
  for (auto _ : state) {
    if (step == kStepsPerScene) {
      state.PauseTiming();
      for (auto* c : counters) events += c->events;
      counters = BuildScene();
      step = 0;
      state.ResumeTiming();
    }
    // Allocations are counted in the second second of each scene: a new world grows its arrays
    // during the first steps.
    alloccount::counting = step >= kStepsPerScene / 2;
    auto t0 = std::chrono::steady_clock::now();
    Physics::Simulate(Time::fixedDeltaTime);
    total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    alloccount::counting = false;
    counted += step >= kStepsPerScene / 2;
    pairs += PhysicsWorld::Get().triggerPairCount();
    ++step;
  }
  for (auto* c : counters) events += c->events;
  double us = total / static_cast<double>(state.iterations());
  state.counters["us_per_step"] = us;
  state.counters["trigger_pairs"] = static_cast<double>(pairs) / static_cast<double>(state.iterations());
  state.counters["callbacks_per_step"] = static_cast<double>(events) / static_cast<double>(state.iterations());
  if (g_bareUs > 0) state.counters["x_bare_bullet"] = us / g_bareUs;
  if (counted) state.counters["allocs_per_step"] = static_cast<double>(alloccount::allocations.load()) / static_cast<double>(counted);
  Engine::Shutdown();
}

// The same bodies and trigger volumes in a bare Bullet world: no transforms, no callbacks.
void BM_BareBulletStep500Bodies50Triggers(benchmark::State& state) {
  auto config = std::make_unique<btDefaultCollisionConfiguration>();
  auto dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  auto broadphase = std::make_unique<btDbvtBroadphase>();
  auto solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  auto world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  world->setGravity(btVector3(0, -9.81f, 0));
  btBoxShape floorShape(btVector3(20, 0.5f, 20)), box(btVector3(0.25f, 0.25f, 0.25f));
  btSphereShape ball(0.3f);
  btRigidBody floor(0, nullptr, &floorShape);
  floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
  world->addRigidBody(&floor);
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  for (int i = 0; i < kBodies; ++i) {
    btCollisionShape* s = (i % 2) ? static_cast<btCollisionShape*>(&box) : &ball;
    btVector3 inertia;
    s->calculateLocalInertia(1, inertia);
    bodies.push_back(std::make_unique<btRigidBody>(1, nullptr, s, inertia));
    world->addRigidBody(bodies.back().get());
  }
  btBoxShape triggerShape(btVector3(0.75f, 0.5f, 0.75f));
  std::vector<std::unique_ptr<btCollisionObject>> triggers;
  for (int i = 0; i < kTriggers; ++i) {
    Vector3 p = TriggerPos(i);
    auto t = std::make_unique<btCollisionObject>();
    t->setCollisionShape(&triggerShape);
    t->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    t->setCollisionFlags(t->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                         btCollisionObject::CF_STATIC_OBJECT);
    world->addCollisionObject(t.get(), btBroadphaseProxy::SensorTrigger,
                              btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::StaticFilter);
    triggers.push_back(std::move(t));
  }
  auto isTrigger = [&](const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
  };
  auto reset = [&] {
    for (int i = 0; i < kBodies; ++i) {
      Vector3 p = BodyStart(i);
      btRigidBody* b = bodies[i].get();
      b->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
      b->setInterpolationWorldTransform(b->getWorldTransform());
      b->setLinearVelocity(btVector3(0, 0, 0));
      b->setAngularVelocity(btVector3(0, 0, 0));
      b->activate(true);
      world->updateSingleAabb(b);
    }
  };
  reset();
  int step = 0;
  double total = 0;
  size_t overlaps = 0;
  for (auto _ : state) {
    if (step == kStepsPerScene) {
      state.PauseTiming();
      reset();
      step = 0;
      state.ResumeTiming();
    }
    auto t0 = std::chrono::steady_clock::now();
    world->stepSimulation(Time::fixedDeltaTime, 0, Time::fixedDeltaTime);
    // The overlaps a trigger user needs, from the narrowphase's manifolds.
    int n = dispatcher->getNumManifolds();
    for (int m = 0; m < n; ++m) {
      btPersistentManifold* pm = dispatcher->getManifoldByIndexInternal(m);
      if (pm->getNumContacts() > 0 && (isTrigger(pm->getBody0()) || isTrigger(pm->getBody1()))) ++overlaps;
    }
    total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    ++step;
  }
  g_bareUs = total / static_cast<double>(state.iterations());
  state.counters["us_per_step"] = g_bareUs;
  state.counters["trigger_pairs"] = static_cast<double>(overlaps) / static_cast<double>(state.iterations());
  for (auto& t : triggers) world->removeCollisionObject(t.get());
  for (auto& b : bodies) world->removeRigidBody(b.get());
  world->removeRigidBody(&floor);
}

BENCHMARK(BM_BareBulletStep500Bodies50Triggers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep500Bodies50Triggers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
