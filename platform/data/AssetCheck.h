#pragma once
// The asset check behind `vostrel --check-assets`: loads every JSON file under an asset root
// the way the game would and reports every problem, one line each, naming file, object path,
// component and field.
#include <string>
#include <vector>

namespace eng::data {

// Parses every .json under `root`; dry-builds scenes (scenes/) and templates (templates/),
// loads data assets (data/) and checks config/build.json and config/physics.json. References
// to persistent objects ("/Name/...") are not checked. Empty when all is well.
std::vector<std::string> CheckAssets(const std::string& root);

}  // namespace eng::data
