/*
 * Awake publishes the component through `instance`, from which Instance() reads the scene list.
 */
#include "game/flow/SceneHandler.h"

#include "platform/data/Registry.h"

eng::Ref<SceneHandler> SceneHandler::instance;

void SceneHandler::Awake() { instance = this; }

REGISTER_COMPONENT(SceneHandler).field("scenes", &SceneHandler::scenes);
