/*
 * Registers the asset type and binds its field to the data name "ApplovinSdkKey".
 */
#include "ads/mediation/SdkKeyScriptable.h"
#include "platform/data/Registry.h"

REGISTER_ASSET(SdkKeyScriptable).field("ApplovinSdkKey", &SdkKeyScriptable::ApplovinSdkKey);
