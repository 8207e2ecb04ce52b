#pragma once
// One ad account: its label and its AppLovin SDK key.
#include <string>

struct ApplovinSDKProperties {
  std::string AccountName;
  std::string sdkKey;
};
