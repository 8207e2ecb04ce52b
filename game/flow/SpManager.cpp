/*
 * Awake publishes the component through `instance`, and the three test operations forward a press
 * to the slot they are given. The slot does the work; `draggers` is not touched here, and a null
 * slot makes the press do nothing.
 */
#include "game/flow/SpManager.h"
#include "platform/data/Registry.h"

#include "game/flow/Dropper.h"
#include "platform/ui/Canvas.h"

eng::Ref<SpManager> SpManager::instance;

void SpManager::Awake() { instance = this; }

void SpManager::Test1(Dropper* slot) {
  if (slot) slot->PauseOneAudio();
}
void SpManager::Test2(Dropper* slot) {
  if (slot) slot->PauseAllAudioExceptOne();
}
void SpManager::Test3(Dropper* slot) {
  if (slot) slot->ResetToBack();
}

REGISTER_COMPONENT(SpManager)
    .field("canvas", &SpManager::canvas)
    .field("draggers", &SpManager::draggers)
    .op("Test1", &SpManager::Test1)
    .op("Test2", &SpManager::Test2)
    .op("Test3", &SpManager::Test3);
