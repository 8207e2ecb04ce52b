// Render components and assets read from scene data: inline and named materials, lights,
// outlines, world text, render settings and quality levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/SceneBuilder.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TextMesh.h"

using namespace eng;

namespace {

namespace fs = std::filesystem;

// Each test gets its own scratch asset folder with two JSON assets, a database rooted there and an
// empty scene. Build feeds a scene document through a SceneBuilder into that scene and hands back
// the errors; the tests then find the resulting objects by name and check their components.
// Quality and render settings are static state shared by the whole process, so TearDown resets
// them along with the engine before the folder goes.
class RenderData : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Shutdown();
    // The process id keeps test processes running at the same time out of each other's folder.
    root_ = fs::temp_directory_path() / ("vostrel_render_data_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "data");
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the database can read it.
    std::ofstream(root_ / "data" / "Wood.json") << R"({"type": "Material", "color": "#804020", "smoothness": 0.6})";
    // The sample count of 3 is odd on purpose: QualityLevelsAndPipelineAsset expects it to come
    // out as 2.
    std::ofstream(root_ / "data" / "Fast.json")
        << R"({"type": "RenderPipelineAsset", "renderScale": 0.5, "msaaSampleCount": 3, "supportsMainLightShadows": false})";
    db_.SetRoot(root_.string());
    scene_ = SceneManager::CreateEmptyScene("Test");
  }
  void TearDown() override {
    Engine::Shutdown();
    QualitySettings::Reset();
    RenderSettings::Reset();
    fs::remove_all(root_);
  }

  // Malformed JSON throws from parse and fails the test, so the returned list holds only what the
  // builder itself reported. It is returned by value because the builder ends with this call.
  std::vector<std::string> Build(const char* json) {
    data::SceneBuilder b(db_);
    nlohmann::json doc = nlohmann::json::parse(json);  // the builder reads it until Finish
    b.AddScene(doc, "test.json", *scene_);
    b.Finish();
    b.Resume();
    return b.errors();
  }

  fs::path root_;
  AssetDatabase db_;
  // Not owned here; SetUp must have run before Build dereferences it.
  Scene* scene_ = nullptr;
};

TEST_F(RenderData, MaterialsInlineAndByName) {
  auto errors = Build(R"({"objects": [
    {"name": "Table", "mesh": "Cube", "components": [{"type": "MeshRenderer",
      "materials": ["Wood", {"color": [0, 1, 0], "shader": "Unlit", "renderMode": "Transparent"}],
      "shadowCastingMode": "Off", "receiveShadows": false}]},
    {"name": "Lamp", "mesh": "Sphere", "components": [{"type": "MeshRenderer", "material": {"emissionColor": [1, 1, 0.5]}}]}
  ]})");
  // The streamed message is evaluated only when the check fails, so errors[0] is not touched on an
  // empty list.
  EXPECT_TRUE(errors.empty()) << errors[0];
  auto* r = GameObject::Find("Table")->GetComponent<MeshRenderer>();
  ASSERT_EQ(r->materials.size(), 2u);
  EXPECT_EQ(r->materials[0]->name, "Wood");
  // The hex pair 80 is 128 of 255, about 0.502: the colour is kept as written, with no linear
  // conversion.
  EXPECT_NEAR(r->materials[0]->color.r, 128 / 255.0f, 1e-3f);
  EXPECT_FLOAT_EQ(r->materials[0]->smoothness, 0.6f);
  EXPECT_TRUE(r->materials[1]->unlit());
  EXPECT_EQ(r->materials[1]->renderMode, MaterialRenderMode::Transparent);
  EXPECT_FALSE(r->castsShadows());
  EXPECT_FALSE(r->receiveShadows);
  // Slots beyond the list repeat the last one.
  EXPECT_EQ(r->MaterialFor(5), r->materials[1].get());
  auto* lamp = GameObject::Find("Lamp")->GetComponent<MeshRenderer>();
  EXPECT_EQ(lamp->material()->emissionColor, Color(1, 1, 0.5f));
  // The scene lists no MeshFilter for the lamp; the object's "mesh" key alone brings it.
  EXPECT_NE(GameObject::Find("Lamp")->GetComponent<MeshFilter>()->mesh, nullptr);
}

TEST_F(RenderData, BadMaterialDataNamesTheField) {
  auto errors = Build(R"({"objects": [
    {"name": "A", "mesh": "Cube", "components": [{"type": "MeshRenderer", "materials": [{"colr": [1, 0, 0]}]}]},
    {"name": "B", "mesh": "Cube", "components": [{"type": "MeshRenderer", "material": {"shader": "Toon"}}]},
    {"name": "C", "mesh": "Cube", "components": [{"type": "MeshRenderer", "materials": ["Missing"]}]}
  ]})");
  // One fault per object, in scene order: a misspelt key, an unknown shader, an unknown asset
  // name. The assertion stops the test before the indexing below could run past the list.
  ASSERT_EQ(errors.size(), 3u);
  // The path gives the slot in the materials list, then the offending key.
  EXPECT_NE(errors[0].find("[0].colr"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("Toon"), std::string::npos) << errors[1];
  EXPECT_NE(errors[2].find("Missing"), std::string::npos) << errors[2];
  // The renderers stay, with their default (empty) lists: the grey default material draws.
  auto* r = GameObject::Find("A")->GetComponent<MeshRenderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->materials.empty());
  EXPECT_EQ(r->MaterialFor(0), Material::Default().get());
}

TEST_F(RenderData, LightsOutlinesTextAndSettings) {
  auto errors = Build(R"({"objects": [
    {"name": "Lamp", "components": [{"type": "Light", "lightType": "Point", "range": 4, "color": [1, 0.5, 0]}]},
    {"name": "Sun", "components": [{"type": "Light", "intensity": 0.8, "shadows": "Hard"}]},
    {"name": "Crate", "components": [{"type": "Outline", "outlineColor": "#FFFF00", "outlineWidth": 6,
                                      "outlineMode": "OutlineVisible", "enabled": false}]},
    {"name": "Reward", "components": [{"type": "TextMesh", "text": "+5", "anchor": "LowerCenter", "fontSize": 20}]},
    {"name": "Env", "components": [{"type": "SceneRenderSettings", "fog": true, "fogMode": "Linear",
                                    "fogEndDistance": 40, "ambientLight": [0.2, 0.2, 0.3]}]}
  ]})");
  EXPECT_TRUE(errors.empty()) << errors[0];
  auto* lamp = GameObject::Find("Lamp")->GetComponent<Light>();
  EXPECT_EQ(lamp->type, LightType::Point);
  EXPECT_FLOAT_EQ(lamp->range, 4);
  // The point light comes first in the scene and "Sun" names no type, so this shows that Sun()
  // passes over point lights and that a light without a type can serve as the sun.
  EXPECT_EQ(Light::Sun(), GameObject::Find("Sun")->GetComponent<Light>());
  auto* ol = GameObject::Find("Crate")->GetComponent<Outline>();
  EXPECT_FALSE(ol->enabled());
  EXPECT_TRUE(Outline::all().empty());  // disabled outlines are not drawn
  EXPECT_EQ(ol->outlineMode, OutlineMode::OutlineVisible);
  auto* tm = GameObject::Find("Reward")->GetComponent<TextMesh>();
  EXPECT_EQ(tm->anchor, TextAnchor::LowerCenter);
  // Font size 20 comes out as 0.2 with the character size left at its default.
  EXPECT_FLOAT_EQ(tm->EmSize(), 0.2f);
  EXPECT_TRUE(RenderSettings::fog);
  EXPECT_EQ(RenderSettings::fogMode, FogMode::Linear);
  EXPECT_FLOAT_EQ(RenderSettings::ambientLight.b, 0.3f);
}

TEST_F(RenderData, QualityLevelsAndPipelineAsset) {
  QualitySettings::SetQualityLevel(0);
  EXPECT_FALSE(GraphicsSettings::Effective().shadows);
  QualitySettings::SetQualityLevel(2);
  EXPECT_TRUE(GraphicsSettings::Effective().shadows);
  EXPECT_EQ(GraphicsSettings::Effective().msaaSamples, 4);
  QualitySettings::SetQualityLevel(7);  // out of range: clamped, logged
  // Three levels make 2 the highest index, so 7 ends up there.
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
  EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Low", "Medium", "High"}));

  // An active pipeline asset wins over the level; odd values are made sane.
  auto fast = std::dynamic_pointer_cast<RenderPipelineAsset>(db_.Load("Fast", typeid(RenderPipelineAsset)));
  // The cast gives null for an asset of another type as well as for a failed load.
  ASSERT_NE(fast, nullptr);
  GraphicsSettings::SetRenderPipelineAsset(fast);
  RenderQuality q = GraphicsSettings::Effective();
  EXPECT_FLOAT_EQ(q.renderScale, 0.5f);
  EXPECT_EQ(q.msaaSamples, 2);
  // Level 2 is still selected and has shadows, so false can only come from the asset.
  EXPECT_FALSE(q.shadows);
  // Without the asset the level counts again, and the asset does not stay active for later tests.
  GraphicsSettings::SetRenderPipelineAsset(nullptr);
  EXPECT_TRUE(GraphicsSettings::Effective().shadows);
}

}  // namespace
