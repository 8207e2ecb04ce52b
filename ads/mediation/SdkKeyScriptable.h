#pragma once
// The packaged data asset "ApplovinSdkKey": the AppLovin SDK key used at network start-up.
#include <string>

#include "platform/data/Asset.h"

class SdkKeyScriptable : public eng::Asset {
  VOSTREL_ASSET(SdkKeyScriptable)
 public:
  std::string ApplovinSdkKey;
};
