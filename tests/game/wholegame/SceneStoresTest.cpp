// Every scene and template of the game builds into the same objects, field values and error
// lines whether its file is read into the compact document the loader uses or into a nlohmann
// value (the reader every field kind was first written against).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/Inspect.h"
#include "platform/data/JsonFile.h"
#include "platform/data/JsonSceneSource.h"
#include "platform/data/JsonView.h"
#include "platform/data/Prefab.h"
#include "platform/data/SceneBuilder.h"

namespace {

namespace fs = std::filesystem;
using eng::data::JsonDocument;
using eng::data::JsonView;

// Roots, then level by level, as the inspector shows them; then the error lines.
nlohmann::json Dump(eng::Scene& scene, const eng::data::SceneBuilder& b) {
  nlohmann::json out = nlohmann::json::array();
  std::vector<eng::GameObject*> order = scene.GetRootGameObjects();
  // Breadth-first walk over a list that grows while it is read: children go on the end, so the
  // size is checked again on each pass. A range-for over `order` would break here, because
  // push_back can move the storage.
  for (std::size_t i = 0; i < order.size(); ++i)
    for (auto& ch : order[i]->children()) order.push_back(ch.get());
  for (auto* g : order) out.push_back(eng::data::InspectObject(g));
  // The error list goes in as one last element, even when it is empty, so a dump has one entry
  // more than the scene has objects.
  out.push_back(b.errors());
  return out;
}

// The scene and the builder live only for this call; the returned JSON is what the test compares.
// Finish has to come before Dump, so that the finished objects and the final error list are what
// gets recorded.
nlohmann::json BuildScene(eng::AssetDatabase& db, const JsonView& doc, bool dry) {
  eng::Scene scene("dump");
  eng::data::SceneBuilder b(db, dry);
  b.AddScene(doc, "scene", scene);
  b.Finish();
  return Dump(scene, b);
}

nlohmann::json BuildTemplate(eng::AssetDatabase& db, const eng::Prefab& p, bool dry) {
  eng::Scene scene("dump");
  eng::data::SceneBuilder b(db, dry);
  b.AddTemplate(p, &scene, nullptr);
  b.Finish();
  return Dump(scene, b);
}

}  // namespace

TEST(SceneStores, EveryGameSceneAndTemplateBuildsTheSameFromEitherStore) {
  eng::Engine::Shutdown();
  eng::Log::SetSink([](eng::LogLevel, std::string_view) {});
  const std::string root = VOSTREL_ASSETS;
  eng::data::InstallSceneSource(root);  // layer names
  eng::AssetDatabase db(root);
  db.SetLogErrors(false);
  int scenes = 0, templates = 0;
  for (auto& e : fs::directory_iterator(root + "/scenes")) {
    if (e.path().extension() != ".json") continue;
    std::string err;
    nlohmann::json usual;
    JsonDocument doc;
    ASSERT_TRUE(eng::data::ReadJsonFile(e.path().string(), usual, err)) << err;
    ASSERT_TRUE(doc.ReadFile(e.path().string(), err)) << err;
    // Proves that this document is in the compact store. Without it both sides of the comparison
    // could come from the same kind of reader, and equality would show nothing.
    ASSERT_NE(doc.root().node(), nullptr) << e.path() << ": read the usual way";
    for (bool dry : {true, false}) {
      nlohmann::json a = BuildScene(db, doc.root(), dry), b = BuildScene(db, JsonView(usual), dry);
      // More than two entries means at least two objects besides the error list, so two empty
      // builds can't pass as equal.
      EXPECT_GT(a.size(), 2u) << e.path();
      // Compared inside EXPECT_TRUE so that a mismatch prints at most 2000 characters of each dump
      // instead of two whole scenes.
      EXPECT_TRUE(a == b) << e.path() << (dry ? " (dry)" : "") << "\n" << a.dump().substr(0, 2000) << "\n"
                          << b.dump().substr(0, 2000);
    }
    ++scenes;
  }
  for (auto& e : fs::directory_iterator(root + "/templates")) {
    if (e.path().extension() != ".json") continue;
    std::string err;
    eng::Prefab* loaded = db.LoadTemplate("templates/" + e.path().filename().string(), &err);
    ASSERT_NE(loaded, nullptr) << err;
    ASSERT_NE(loaded->document, nullptr);
    // The second prefab takes its JSON through `root` and leaves `document` unset. Name and path
    // are copied from the loaded one, so that the store is the only intended difference between
    // the two builds.
    eng::Prefab usual;
    usual.name = loaded->name;
    usual.path = loaded->path;
    ASSERT_TRUE(eng::data::ReadJsonFile(e.path().string(), usual.root, err)) << err;
    for (bool dry : {true, false}) {
      nlohmann::json a = BuildTemplate(db, *loaded, dry), b = BuildTemplate(db, usual, dry);
      EXPECT_TRUE(a == b) << e.path() << (dry ? " (dry)" : "");
    }
    ++templates;
  }
  // An empty folder would run neither loop body and pass; the lower bounds catch that.
  EXPECT_GE(scenes, 10);
  EXPECT_GE(templates, 10);
  // The engine shuts down while the silent sink is still in place, so its last log lines are
  // swallowed too.
  eng::Engine::Shutdown();
  eng::Log::SetSink(nullptr);
}
