// glTF models: a hand-made two-part fixture lands in the right slots (geometry, mirroring into our
// left-handed world, texture rows, materials), damaged and missing models are clear errors and
// leave the rest of a scene loading, and a mesh collider collides with the model's triangles.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/data/AssetCheck.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/JsonSceneSource.h"
#include "platform/data/SceneBuilder.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/GltfModel.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

const std::string kModels = std::string(VOSTREL_FIXTURES) + "/models";

std::shared_ptr<Mesh> LoadFixture(const std::string& file, std::string& err) {
  return GltfModel::Load(kModels + "/" + file, kModels, err);
}

bool Near(float a, float b, float tol = 1e-3f) { return std::fabs(a - b) < tol; }

// A scratch asset root holding copies of fixture models and one scene that names them.
struct ScratchRoot {
  fs::path dir;
  ScratchRoot() {
    dir = fs::temp_directory_path() / ("vostrel_models_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "models");
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "config");
    for (auto f : {"two_parts.gltf", "checker.png", "truncated.gltf"}) fs::copy_file(kModels + "/" + f, dir / "models" / f);
    std::ofstream(dir / "config/build.json") << R"({"scenes": ["Room"]})";
    std::ofstream(dir / "scenes/Room.json") << R"({"objects": [
      {"name": "Good", "mesh": "two_parts", "components": [{"type": "MeshCollider"}]},
      {"name": "Damaged", "mesh": "truncated"},
      {"name": "Missing", "mesh": "no_such_model"},
      {"name": "Floor", "mesh": "Cube", "position": [0, -1, 0]}
    ]})";
  }
  ~ScratchRoot() { fs::remove_all(dir); }
};

}  // namespace

TEST(GltfModel, TwoPrimitivesAndATextureLandInTheirSlots) {
  std::string err;
  auto m = LoadFixture("two_parts.gltf", err);
  ASSERT_TRUE(m) << err;
  // One sub-mesh per primitive: the quad's two triangles, then the triangle.
  ASSERT_EQ(m->subMeshCount(), 2);
  EXPECT_EQ(m->submeshes[0].size(), 6u);
  EXPECT_EQ(m->submeshes[1].size(), 3u);
  ASSERT_EQ(m->vertices.size(), 7u);
  ASSERT_EQ(m->materials.size(), 2u);

  // The node moves the model 2 along glTF's +x, which is our -x (the world is mirrored in x).
  EXPECT_TRUE(Near(m->vertices[0].x, -2) && Near(m->vertices[1].x, -3)) << m->vertices[1].x;
  EXPECT_TRUE(Near(m->vertices[2].y, 1));
  // Winding follows the normals after the mirror: the cross product of each triangle's edges
  // points the way its normals do.
  for (int s = 0; s < 2; ++s)
    for (size_t i = 0; i < m->submeshes[s].size(); i += 3) {
      auto& t = m->submeshes[s];
      Vector3 a = m->vertices[t[i]], b = m->vertices[t[i + 1]], c = m->vertices[t[i + 2]];
      EXPECT_GT(Vector3::Dot(Vector3::Cross(b - a, c - a), m->normals[t[i]]), 0) << "sub-mesh " << s;
    }
  // glTF's v runs down the image, ours up: the quad's corner at the image's top (v 0) is v 1 here.
  EXPECT_TRUE(Near(m->uv[3].y, 1) && Near(m->uv[0].y, 0));

  const Material& painted = *m->materials[0];
  EXPECT_EQ(painted.name, "Painted");
  ASSERT_TRUE(painted.mainTexture);
  const Texture& tex = *painted.mainTexture;
  ASSERT_EQ(tex.width(), 2);
  // The PNG's top row (red, green) is row 1 here, its bottom row (blue, white) row 0.
  EXPECT_EQ(tex.GetPixel(0, 1), Color(1, 0, 0, 1));
  EXPECT_EQ(tex.GetPixel(0, 0), Color(0, 0, 1, 1));
  EXPECT_TRUE(tex.filterPoint);  // the sampler's nearest filter and clamped wrap
  EXPECT_FALSE(tex.repeat);
  EXPECT_TRUE(Near(painted.smoothness, 0.5f));
  EXPECT_FALSE(painted.normalMap);

  const Material& red = *m->materials[1];
  EXPECT_FALSE(red.mainTexture);
  EXPECT_TRUE(red.doubleSided);
  // Factors are linear in the file: 0.214 linear is half brightness on screen.
  EXPECT_TRUE(Near(red.color.r, 0.5f, 0.01f)) << red.color.r;
  EXPECT_TRUE(Near(red.color.g, 0));
  // No tangents without a normal map; no vertex colours in the file.
  EXPECT_TRUE(m->tangents.empty());
  EXPECT_TRUE(m->colors.empty());
}

TEST(GltfModel, ANormalMapGetsTangentsAlongTheTextureAxes) {
  std::string err;
  auto m = LoadFixture("normal_mapped.gltf", err);
  ASSERT_TRUE(m) << err;
  ASSERT_TRUE(m->materials[0]->normalMap);
  EXPECT_TRUE(Near(m->materials[0]->normalScale, 0.5f));
  // The two textures of the file are one image: decoded once.
  EXPECT_EQ(m->materials[0]->normalMap, m->materials[0]->mainTexture);
  ASSERT_EQ(m->tangents.size(), m->vertices.size());
  // On the quad +u runs along glTF +x, our -x; +v (up the image) along +y. The tangent's
  // handedness makes cross(normal, tangent) * w point along +v.
  Vector4 t = m->tangents[0];
  EXPECT_TRUE(Near(t.x, -1) && Near(t.y, 0) && Near(t.z, 0)) << t.x << " " << t.y << " " << t.z;
  Vector3 b = Vector3::Cross(m->normals[0], {t.x, t.y, t.z}) * t.w;
  EXPECT_TRUE(Near(b.y, 1)) << b.y;
}

TEST(GltfModel, DamagedAndMissingModelsAreClearErrors) {
  struct Case {
    const char* file;
    const char* error;
  } cases[] = {
      {"truncated.gltf", "not a readable glTF 2.0 model"},
      {"bad_index.gltf", "indices: 7 is past the 4 vertices"},
      {"missing_image.gltf", "image \"no_such_image.png\" is missing or empty"},
      {"image_outside.gltf", "lies outside the asset folder"},
      {"no_such_file.gltf", "model file not found"},
  };
  for (auto& c : cases) {
    std::string err;
    EXPECT_EQ(LoadFixture(c.file, err), nullptr) << c.file;
    EXPECT_NE(err.find(c.error), std::string::npos) << c.file << ": " << err;
  }
}

TEST(GltfModel, ASceneNamingABrokenModelStillLoadsAndCollidesWithTheGoodOne) {
  ScratchRoot root;
  Engine::Shutdown();
  std::vector<std::string> log;
  Log::SetSink([&](LogLevel, std::string_view l) { log.emplace_back(l); });
  data::InstallSceneSource(root.dir.string());
  ASSERT_TRUE(SceneManager::LoadScene("Room"));
  Engine::Step(1.0 / 60);
  Log::SetSink(nullptr);

  auto* good = GameObject::Find("Good");
  auto* damaged = GameObject::Find("Damaged");
  ASSERT_TRUE(good && damaged && GameObject::Find("Missing") && GameObject::Find("Floor"));
  auto* f = good->GetComponent<MeshFilter>();
  ASSERT_TRUE(f && f->mesh);
  // A renderer with no materials of its own draws the model's.
  auto* r = good->GetComponent<MeshRenderer>();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->MaterialFor(0)->name, "Painted");
  EXPECT_EQ(r->MaterialFor(1)->name, "Red");
  EXPECT_FALSE(damaged->GetComponent<MeshFilter>()->mesh);

  std::string errors;
  for (auto& e : data::LastLoadErrors()) errors += e + "\n";
  EXPECT_NE(errors.find("assets/models/truncated.gltf: not a readable glTF 2.0 model"), std::string::npos) << errors;
  EXPECT_NE(errors.find("unknown asset \"no_such_model\""), std::string::npos) << errors;

  // The collider is the model's triangles: a ray down onto the flat triangle (y 0, spanning
  // x -2..-3, z -1..0 here) hits it, one beside it misses.
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast({-2.2f, 5, -0.2f}, {0, -1, 0}, hit, 5.2f));
  EXPECT_NEAR(hit.point.y, 0, 1e-3);
  EXPECT_FALSE(Physics::Raycast({-2.9f, 5, -0.9f}, {0, -1, 0}, hit, 5.2f));

  // The asset check reports the damaged model once it lies in the folder, named or not.
  auto problems = data::CheckAssets(root.dir.string());
  std::string all;
  for (auto& p : problems) all += p + "\n";
  EXPECT_NE(all.find("assets/models/truncated.gltf: not a readable glTF 2.0 model"), std::string::npos) << all;
  EXPECT_EQ(all.find("two_parts"), std::string::npos) << all;
  Engine::Shutdown();
  data::InstallSceneSource(AssetDatabase::DefaultRoot());
}
