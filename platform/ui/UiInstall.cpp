#include "platform/ui/UiInstall.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/ui/EventSystem.h"

namespace eng::ui {

void Install() {
  static bool installed = false;
  InputScript::Install();
  Input::Install();
  if (installed) return;
  installed = true;
  Engine::AddHook(Stage::Input, [] { EventSystem::ProcessFrame(); }, kUiHookOrder);
}

}  // namespace eng::ui
