/*
 * Hooks UI event processing into the engine's input stage and resets screen and camera on
 * shutdown. Repeated calls run the input installs again, while the static flag keeps the hooks
 * from being added twice.
 */
#include "platform/ui/UiInstall.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/render/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/core/Screen.h"

namespace eng::ui {

void Install() {
  static bool installed = false;
  InputScript::Install();
  // Without a RectTransform the callback returns false and leaves `out` untouched.
  InputScript::SetElementCentre([](GameObject* go, Vector2& out) {
    auto* rt = dynamic_cast<RectTransform*>(go->transform());
    if (!rt) return false;
    out = rt->ScreenCenter();
    return true;
  });
  Input::Install();
  if (installed) return;
  installed = true;
  Engine::AddHook(Stage::Input, [] { EventSystem::ProcessFrame(); }, kUiHookOrder);
  // Tests start each case from the default screen and no rendering camera.
  Engine::AddShutdownHook([] {
    Screen::Reset();
    Camera::SetCurrent(nullptr);
  });
}

}  // namespace eng::ui
