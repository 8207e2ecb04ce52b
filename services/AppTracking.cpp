/*
 * Registers a tracking component that does nothing at start and keeps whichever one wakes first as
 * the shared instance.
 */
#include "services/AppTracking.h"

#include "platform/data/Registry.h"

eng::Ref<AppTracking> AppTracking::instance;

void AppTracking::Awake() {
  if (!instance) instance = this;
}

void AppTracking::Start() {}

REGISTER_COMPONENT(AppTracking)
    .field("DelayInTracking", &AppTracking::DelayInTracking)
    .field("Manual", &AppTracking::Manual)
    .op("ShowTracking", &AppTracking::ShowTracking);
