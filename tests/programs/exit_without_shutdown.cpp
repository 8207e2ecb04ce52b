// A program that uses the engine and returns from main without Engine::Shutdown, as tools,
// benchmarks and embedding programs do. Prints what the exit-time teardown did; the test that
// runs it (tests/platform/core/ExitTeardownTest.cpp) checks the exit code and those lines.
#include <cstdio>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/tween/Tween.h"

using namespace eng;

namespace {

// Says when the teardown reaches it (once per component).
class Witness : public Component {
 public:
  const char* TypeName() const override { return "Witness"; }
  void OnDestroy() override { std::printf("destroyed %s\n", gameObject()->name.c_str()); }
};

// A static made before the first object: destroyed after the teardown, it finds its reference
// empty rather than pointing into freed tables.
struct LateHolder {
  Ref<GameObject> ref;
  ~LateHolder() { std::printf("late holder: %s\n", ref.Get() ? "still alive" : "empty"); }
};
LateHolder late;

}  // namespace

int main() {
  SceneManager::CreateEmptyScene("Exit");
  Physics::Install();
  GameObject* floor = GameObject::Create("Floor");
  floor->AddComponent<BoxCollider>()->size = {20, 1, 20};
  floor->AddComponent<Witness>();
  for (int i = 0; i < 20; ++i) {
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->SetPosition({i * 0.5f, 3.0f + i, 0});
    ball->AddComponent<SphereCollider>()->radius = 0.25f;
    ball->AddComponent<Rigidbody>();
    GameObject* child = GameObject::Create("Child");
    child->transform()->SetParent(ball->transform());
    child->AddComponent<BoxCollider>()->isTrigger = true;
    Tween::Move(ball->transform(), {0, 10, 0}, 5.0f);
  }
  GameObject* kept = GameObject::Create("Persistent");
  kept->AddComponent<Witness>();
  kept->AddComponent<Rigidbody>()->isKinematic = true;
  kept->AddComponent<BoxCollider>();
  GameObject::DontDestroyOnLoad(kept);
  late.ref = kept;
  GameObject::Destroy(GameObject::Create("Doomed"), 30.0f);  // still waiting at exit
  for (int i = 0; i < 30; ++i) Engine::Step(1.0 / 60);
  std::printf("returning from main\n");
  return 0;
}
