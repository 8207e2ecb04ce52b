/*
 * Loads scenes from JSON files in two steps and sets up the configuration that goes with them.
 * Prepare finds, parses and checks the outline of a scene file without touching a live scene;
 * Instantiate then lets a SceneBuilder fill the target scene from the parsed document.
 * InstallSceneSource sets the database root first, because the layer names and the build list are
 * read from files found through it. SceneNames merges that build list with the scene files in the
 * database.
 */
#include "platform/data/JsonSceneSource.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/JsonFile.h"
#include "platform/data/LayerMask.h"
#include "platform/data/SceneBuilder.h"

namespace eng::data {
namespace {

// Carries the parsed document from Prepare to Instantiate. It owns the nodes that the builder's
// views point into, so it must outlive the build.
struct JsonPreparedScene : PreparedScene {
  JsonDocument doc;
  std::string file;  // as messages name it
};

}  // namespace

std::shared_ptr<PreparedScene> JsonSceneSource::Prepare(const std::string& name, std::string& error) {
  std::string err;
  const AssetFile* f = db_.FindFile("scenes/" + name + ".json", typeid(Asset), &err);
  if (!f) {
    error = "no scene file assets/scenes/" + name + ".json";
    return nullptr;
  }
  auto p = std::make_shared<JsonPreparedScene>();
  p->name = name;
  p->path = f->path;
  p->file = AssetDatabase::DisplayPath(f->path);
  if (!p->doc.ReadFile(f->fullPath, err)) {
    error = p->file + ": " + err;
    return nullptr;
  }
  const JsonView root = p->doc.root();
  // find gives end() on a root that is not an object, so it can run before the is_object test.
  auto objects = root.find("objects");
  if (!root.is_object() || objects == root.end() || !objects->is_array()) {
    error = p->file + ": a scene must be an object {\"objects\": [...]}";
    return nullptr;
  }
  return p;
}

bool JsonSceneSource::Instantiate(const PreparedScene& prepared, Scene& into, std::string& error) {
  // The interface passes only the base type, so a scene prepared by another kind of source is
  // refused here.
  auto* p = dynamic_cast<const JsonPreparedScene*>(&prepared);
  if (!p) {
    error = "not a scene prepared by the JSON loader";
    return false;
  }
  std::vector<std::string> errors;
  {
    SceneBuilder b(db_);
    b.AddScene(p->doc.root(), p->file, into);
    b.Finish();
    errors = b.errors();
    for (auto& e : errors) Log::Error(e);
    b.Resume();
  }
  // Kept for tests and tools; an Awake that loads more must not lose this scene's list.
  RecordLoadErrors(std::move(errors));
  // Faults in the scene's content are logged and recorded but do not fail the load.
  return true;
}

std::vector<std::string> JsonSceneSource::SceneNames() {
  std::vector<std::string> out;
  for (int i = 0;; ++i) {
    std::string n = SceneManager::NameOfBuildIndex(i);
    // An empty name marks the end of the build list and is the only way out of this loop.
    if (n.empty()) break;
    out.push_back(n);
  }
  for (auto* f : db_.Files("scenes")) {
    if (f->ext != "json") continue;
    // "scenes/town/night.json" has 22 characters, so 22 - 7 - 5 = 10 are kept: "town/night". The
    // subfolder stays in the name, which is the form Prepare expects.
    std::string n = f->path.substr(7, f->path.size() - 7 - 5);  // "scenes/" ... ".json"
    if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
  }
  return out;
}

std::vector<std::string> ReadLayerNames(const nlohmann::json& physics, std::vector<std::string>* errors) {
  std::vector<std::string> names = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
  // The result has 32 entries on every return path, with "" for a layer that has no name.
  names.resize(32);
  auto it = physics.is_object() ? physics.find("layers") : physics.end();
  if (!physics.is_object() || it == physics.end()) return names;
  auto bad = [&](const std::string& m) {
    if (errors) errors->push_back("assets/config/physics.json: \"layers\": " + m);
  };
  if (!it->is_object()) {
    bad("must be an object {\"7\": \"Held\", ...}");
    return names;
  }
  for (auto l = it->begin(); l != it->end(); ++l) {
    int idx = -1;
    try {
      size_t used = 0;
      idx = std::stoi(l.key(), &used);
      // stoi stops at the first character it cannot use: "7a" gives 7 with `used` 1 of 2, so the
      // key is refused. Keys without a number, or beyond int, throw and end up as -1 too.
      if (used != l.key().size()) idx = -1;
    } catch (...) {
      idx = -1;
    }
    if (idx < 0 || idx > 31) {
      bad("key \"" + l.key() + "\" is not a layer number 0..31");
      continue;
    }
    if (!l->is_string()) {
      bad("layer " + l.key() + " must be named by a string");
      continue;
    }
    names[idx] = l->get<std::string>();
  }
  return names;
}

std::vector<std::string> InstallSceneSource(const std::string& assetsRoot) {
  static JsonSceneSource* source = nullptr;
  AssetDatabase& db = AssetDatabase::Main();
  db.SetRoot(assetsRoot.empty() ? AssetDatabase::DefaultRoot() : assetsRoot);
  // Later calls reuse this source; it refers to the main database, so it follows the new root.
  if (!source) source = new JsonSceneSource(db);  // lives for the run, like the scene manager
  SceneManager::SetSource(source);

  std::vector<std::string> problems;
  std::string err;
  nlohmann::json doc;
  // A missing or unreadable physics.json leaves this null, and ReadLayerNames then returns the
  // default names. Only the unreadable file counts as a problem.
  doc = nullptr;
  if (const AssetFile* f = db.FindFile("config/physics.json", typeid(Asset)))
    if (!ReadJsonFile(f->fullPath, doc, err)) problems.push_back("assets/config/physics.json: " + err);
  LayerMask::SetLayerNames(ReadLayerNames(doc, &problems));
  std::vector<std::string> build;
  if (const AssetFile* f = db.FindFile("config/build.json", typeid(Asset))) {
    // After a failed read `doc` still holds the physics config, so it is examined only in the
    // branches that follow success.
    if (!ReadJsonFile(f->fullPath, doc, err)) {
      problems.push_back("assets/config/build.json: " + err);
    } else if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
      problems.push_back("assets/config/build.json: expected {\"scenes\": [names in build order]}");
    } else {
      for (auto& s : doc["scenes"]) {
        if (s.is_string()) build.push_back(s.get<std::string>());
        else problems.push_back("assets/config/build.json: \"scenes\": every entry must be a scene name");
      }
    }
  }
  SceneManager::SetBuildList(std::move(build));
  for (auto& p : problems) Log::Error(p);
  return problems;
}

}  // namespace eng::data
