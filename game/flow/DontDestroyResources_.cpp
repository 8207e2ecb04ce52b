/*
 * Marks its object persistent at creation, before a later scene change can remove it.
 */
#include "game/flow/DontDestroyResources_.h"

#include "platform/data/Registry.h"

#include "platform/core/GameObject.h"

void DontDestroyResources_::Awake() { eng::GameObject::DontDestroyOnLoad(gameObject()); }

REGISTER_COMPONENT(DontDestroyResources_);
