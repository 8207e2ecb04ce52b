/*
 * Start launches a coroutine that waits `delay` seconds and then loads the scene named by
 * kNextScene.
 */
#include "game/flow/Splash_.h"

#include "platform/data/Registry.h"

#include "platform/core/SceneManager.h"

void Splash_::Start() { StartRoutine(WaitAndOpenMenu()); }

eng::Routine Splash_::WaitAndOpenMenu() {
  co_await eng::WaitForSeconds(delay);
  eng::SceneManager::LoadScene(kNextScene);
}

REGISTER_COMPONENT(Splash_).field("delay", &Splash_::delay);
