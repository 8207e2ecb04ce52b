#pragma once
// Shared pieces of the physics tests: a fixture with a fresh engine, scene and default settings,
// object builders, and a component that records trigger callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshFilter.h"

namespace phystest {

using namespace eng;

class PhysicsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Shutdown();
    Physics::Install();
    Physics::ResetSettings();
    SceneManager::CreateEmptyScene("Test");
  }
  void TearDown() override {
    Engine::Shutdown();
    Physics::ResetSettings();
  }

  // Runs `n` frames of one physics step each.
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) Engine::Step(Time::fixedDeltaTime);
  }

  static GameObject* Box(const std::string& name, Vector3 pos, Vector3 size = {1, 1, 1}, int layer = 0) {
    GameObject* g = GameObject::Create(name);
    g->layer = layer;
    g->transform()->SetPosition(pos);
    g->AddComponent<BoxCollider>()->size = size;
    return g;
  }

  static GameObject* Floor() { return Box("Floor", {0, -0.5f, 0}, {40, 1, 40}); }

  static Rigidbody* BodyBox(const std::string& name, Vector3 pos, float mass = 1) {
    GameObject* g = Box(name, pos);
    auto* rb = g->AddComponent<Rigidbody>();
    rb->mass = mass;
    return rb;
  }
};

// Records "Enter:<other>", "Stay:<other>", "Exit:<other>" with the other collider's object name.
struct TriggerLog : Component {
  std::vector<std::string> events;
  void OnTriggerEnter(Collider* other) override { events.push_back("Enter:" + other->gameObject()->name); }
  void OnTriggerStay(Collider* other) override { events.push_back("Stay:" + other->gameObject()->name); }
  void OnTriggerExit(Collider* other) override { events.push_back("Exit:" + other->gameObject()->name); }
  int Count(const std::string& e) const {
    int n = 0;
    for (auto& x : events) n += x == e;
    return n;
  }
};

}  // namespace phystest
