#include "game/flow/SceneHandler.h"

eng::Ref<SceneHandler> SceneHandler::instance;

void SceneHandler::Awake() { instance = this; }

REGISTER_COMPONENT(SceneHandler).field("scenes", &SceneHandler::scenes);
