#pragma once
// Scenes from assets/scenes/NAME.json, built by SceneBuilder (format: docs/scene-data.md).
// Prepare reads and parses the file (a missing or malformed file fails the load); Instantiate
// builds what is sound and logs one error per bad object, component or field.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/SceneManager.h"

namespace eng {

class AssetDatabase;

namespace data {

class JsonSceneSource : public SceneSource {
 public:
  explicit JsonSceneSource(AssetDatabase& db) : db_(db) {}
  std::shared_ptr<PreparedScene> Prepare(const std::string& name, std::string& error) override;
  bool Instantiate(const PreparedScene& p, Scene& into, std::string& error) override;
  // The build list first, then every other scene file, by name.
  std::vector<std::string> SceneNames() override;

 private:
  AssetDatabase& db_;
};

// Points the main asset database at `assetsRoot` ("" = AssetDatabase::DefaultRoot()), reads
// the layer names (config/physics.json) and the build list (config/build.json), and makes the
// JSON loader the scene source. Returns the problems found in those files (each also logged).
std::vector<std::string> InstallSceneSource(const std::string& assetsRoot = "");

// Reads the "layers" names of a physics config document ({"layers": {"7": "Held", ...}}).
std::vector<std::string> ReadLayerNames(const nlohmann::json& physics, std::vector<std::string>* errors);

}  // namespace data
}  // namespace eng
