/*
 * Keeps the scene's camera manager reachable through a static reference set at creation, where a
 * later manager replaces an earlier one, and registers its fields by name.
 */
#include "game/flow/CameraManager.h"

#include "platform/data/Registry.h"

eng::Ref<CameraManager> CameraManager::instance;

void CameraManager::Awake() { instance = this; }

REGISTER_COMPONENT(CameraManager)
    .field("cam", &CameraManager::cam)
    .field("overlayCam", &CameraManager::overlayCam)
    .field("dustbinTweenTarget", &CameraManager::dustbinTweenTarget)
    .field("dustbinPath", &CameraManager::dustbinPath)
    .field("paintBrusTarget", &CameraManager::paintBrusTarget);
