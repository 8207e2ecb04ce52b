#include "ads/mediation/SdkKeyScriptable.h"

REGISTER_ASSET(SdkKeyScriptable).field("ApplovinSdkKey", &SdkKeyScriptable::ApplovinSdkKey);
