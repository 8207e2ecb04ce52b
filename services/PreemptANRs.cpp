#include "services/PreemptANRs.h"

#include "platform/data/Registry.h"

#include <exception>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/sdk/java/AndroidJavaClass.h"

namespace {
// A missing Java class fails the bridge call; the game goes on without the supervisor.
void Call(const char* method) {
  try {
    eng::sdk::AndroidJavaClass("ANRSupervisor").CallStatic(method);
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("ANRSupervisor.") + method + " failed: " + e.what());
  }
}
}  // namespace

void PreemptANRs::Start() {
  if (eng::GameObject* root = transform()->root()->gameObject()) eng::GameObject::DontDestroyOnLoad(root);
  Call("create");
  Call("start");
}

void PreemptANRs::OnTestButtonClicked() { Call("start"); }

REGISTER_COMPONENT(PreemptANRs).op("OnTestButtonClicked", &PreemptANRs::OnTestButtonClicked);
