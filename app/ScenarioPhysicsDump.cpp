// Dump field of the moving bodies: which dynamic bodies are awake, so a script can check that
// a level at rest costs the physics nothing.
//
//   wait 5
//   expect bodies.awakeCount 0
#include <string>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"

namespace {

[[maybe_unused]] const bool kRegistered = [] {
  // "bodies": {"dynamic": N, "awakeCount": K, "awake": [names]} over the enabled, non-kinematic
  // bodies of the active objects.
  ScenarioRunner::RegisterDumpField("bodies", [](nlohmann::json& v) {
    int dynamic = 0;
    nlohmann::json awake = nlohmann::json::array();
    for (eng::Rigidbody* b : eng::FindObjectsOfType<eng::Rigidbody>()) {
      if (b->isKinematic || !b->isActiveAndEnabled()) continue;
      ++dynamic;
      if (!b->IsSleeping()) awake.push_back(b->gameObject()->name);
    }
    v = nlohmann::json{{"dynamic", dynamic}, {"awakeCount", awake.size()}, {"awake", awake}};
  });
  return true;
}();

}  // namespace
