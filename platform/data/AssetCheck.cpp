#include "platform/data/AssetCheck.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/JsonFile.h"
#include "platform/data/JsonSceneSource.h"
#include "platform/data/LayerMask.h"
#include "platform/data/Prefab.h"
#include "platform/data/SceneBuilder.h"

namespace eng::data {
namespace {

bool Under(const std::string& path, const char* folder) {
  std::string f = std::string(folder) + "/";
  return path.rfind(f, 0) == 0;
}

// The check reads this root's layer names; the game's own table comes back afterwards.
struct LayerNamesGuard {
  std::vector<std::string> saved;
  LayerNamesGuard() {
    for (int i = 0; i < 32; ++i) saved.push_back(LayerMask::LayerToName(i));
  }
  ~LayerNamesGuard() { LayerMask::SetLayerNames(saved); }
};

}  // namespace

std::vector<std::string> CheckAssets(const std::string& root) {
  std::vector<std::string> out;
  LayerNamesGuard guard;
  AssetDatabase db(root);
  db.SetLogErrors(false);
  if (db.Files().empty()) {
    out.push_back(root + ": no asset files found");
    return out;
  }

  nlohmann::json physics;
  std::string err;
  if (const AssetFile* f = db.FindFile("config/physics.json", typeid(Asset)))
    if (!ReadJsonFile(f->fullPath, physics, err)) physics = nullptr;
  LayerMask::SetLayerNames(ReadLayerNames(physics, &out));

  for (const AssetFile* f : db.Files()) {
    // Kinds that ask for it (models) are checked whether or not a scene names them yet (scenes
    // naming them are checked again through their references).
    if (const std::type_info* kind = AssetDatabase::CheckedKindOf(*f)) {
      if (!db.Load(f->path, *kind, &err)) out.push_back(err);
      continue;
    }
    if (f->ext != "json") continue;
    std::string shown = AssetDatabase::DisplayPath(f->path);
    JsonDocument parsed;
    if (!parsed.ReadFile(f->fullPath, err)) {
      out.push_back(shown + ": " + err);
      continue;
    }
    if (Under(f->path, "scenes")) {
      Scene scratch("check");
      SceneBuilder b(db, true);
      b.AddScene(parsed.root(), shown, scratch);
      b.Finish();
      out.insert(out.end(), b.errors().begin(), b.errors().end());
    } else if (Under(f->path, "templates")) {
      Prefab* p = db.LoadTemplate(f->path, &err);
      if (!p) {
        out.push_back(err);
        continue;
      }
      Scene scratch("check");
      SceneBuilder b(db, true);
      b.AddTemplate(*p, &scratch, nullptr);
      b.Finish();
      out.insert(out.end(), b.errors().begin(), b.errors().end());
    } else if (Under(f->path, "data")) {
      if (!db.Load(f->path, typeid(Asset), &err)) out.push_back(err);
    } else if (f->path == "config/build.json") {
      const nlohmann::json doc = parsed.root().ToJson();
      if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        out.push_back(shown + ": expected {\"scenes\": [names in build order]}");
        continue;
      }
      for (auto& s : doc["scenes"]) {
        if (!s.is_string()) {
          out.push_back(shown + ": \"scenes\": every entry must be a scene name");
        } else if (!db.FindFile("scenes/" + s.get<std::string>() + ".json", typeid(Asset))) {
          out.push_back(shown + ": \"scenes\": no scene file assets/scenes/" + s.get<std::string>() + ".json");
        }
      }
    }
    // Other JSON (localisation tables, other modules' configuration) is checked for syntax
    // here; its content belongs to the module that reads it.
  }
  // Field problems met while data assets loaded (also those loaded through references).
  out.insert(out.end(), db.errors().begin(), db.errors().end());
  // A template copied by several scenes reports its own faults once.
  std::vector<std::string> unique;
  for (auto& e : out)
    if (std::find(unique.begin(), unique.end(), e) == unique.end()) unique.push_back(e);
  return unique;
}

}  // namespace eng::data
