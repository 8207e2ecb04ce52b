// Mesh colliders collide with their flat faces merged: a light box on a top that is a grid of
// small cells must stand still and sleep, while rims, creases and bumps stay where the mesh has
// them and ray hits still name the mesh's own triangles and texture coordinates.
#include <algorithm>
#include <cmath>
#include <string>

#include "PhysicsTestSupport.h"
#include "platform/physics/FlatFaces.h"
#include "platform/render/GltfModel.h"

namespace phystest {
namespace flatfaces {

std::shared_ptr<Mesh> Model(const std::string& name) {
  std::string err;
  auto m = GltfModel::Load(std::string(VOSTREL_ASSETS) + "/models/" + name + ".glb", VOSTREL_ASSETS, err);
  EXPECT_TRUE(m) << name << ": " << err;
  return m;
}

class FlatFacesFixture : public PhysicsFixture {
 protected:
  void TearDown() override {
    FlatFaces::SetEnabled(true);
    PhysicsFixture::TearDown();
  }
  void Reset() {
    Engine::Shutdown();
    Physics::Install();
    Physics::ResetSettings();
    SceneManager::CreateEmptyScene("Test");
  }
  static GameObject* Table(std::shared_ptr<Mesh> mesh, Vector3 pos, float yaw = 0, Vector3 scale = {1, 1, 1}) {
    GameObject* g = GameObject::Create("Table");
    g->transform()->SetPosition(pos);
    g->transform()->SetRotation(Quaternion::Euler(0, yaw, 0));
    g->transform()->SetLocalScale(scale);
    g->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    g->AddComponent<MeshCollider>();
    return g;
  }
};

// The houses' drink can (100 g, a box or a cylinder hull 6.6 cm across and 12.5 cm tall on its origin) and paper
// ball (100 g, 5 cm radius).
Rigidbody* Body(int kind, Vector3 origin) {
  const bool can = kind == 1;
  GameObject* g = GameObject::Create(kind == 1 ? "Can" : kind == 2 ? "HullCan" : "Ball");
  g->transform()->SetPosition(origin);
  if (kind == 2) {  // the can as a convex hull of a cylinder, 6.6 cm across, 12.5 cm tall, on its origin
    GameObject* shape = GameObject::Create("Shape");
    shape->transform()->SetParent(g->transform(), false);
    shape->transform()->SetLocalPosition({0, 0.0625f, 0});
    shape->transform()->SetLocalScale({0.066f, 0.0625f, 0.066f});
    shape->AddComponent<MeshFilter>()->mesh = Mesh::Primitive("Cylinder");
    shape->AddComponent<MeshCollider>()->convex = true;
  } else if (can) {
    auto* b = g->AddComponent<BoxCollider>();
    b->center = {0, 0.0625f, 0};
    b->size = {0.066f, 0.125f, 0.066f};
  } else {
    g->AddComponent<SphereCollider>()->radius = 0.05f;
  }
  auto* rb = g->AddComponent<Rigidbody>();
  rb->mass = 0.1f;
  return rb;
}

// Bullet needs 2 s of rest before a body sleeps. On the tops' own grid the can rocked on one point
// per cell's triangle: at House_1's spot it never slept within 4 s.
// Table tops: coffee table 1.1 x 0.6 m, top at 0.425 m, cells 13.75 x 15 cm; dining table
// 1.6 x 0.9 m, top at 0.765 m, cells 16 x 15 cm.
struct RestCase {
  const char* name;
  const char* model;
  Vector3 tablePos;
  float yaw;
  Vector3 scale;
  int body;  // 0 ball, 1 box can, 2 hull can
  Vector3 origin;
  float restY;  // its origin at rest (a hull stands on its 1 cm margin)
};

TEST_F(FlatFacesFixture, LightCansBoxOrHullAndABallOnAGriddedTopStandStillAndSleepWithinThreeSeconds) {
  const float coffee = 0.425f, dining = 0.765f;
  const RestCase cases[] = {
      {"can where House_1 drops it (3 cm)", "coffee_table", {-1.5f, 0, 1.35f}, 0, {1, 1, 1}, 1, {-1.25f, 0.455f, 1.3f}, coffee},
      {"can on a grid vertex", "coffee_table", {}, 0, {1, 1, 1}, 1, {0, coffee, 0}, coffee},
      {"can on a cell's side", "coffee_table", {}, 0, {1, 1, 1}, 1, {0.07f, coffee + 0.005f, 0.15f}, coffee},
      {"hull can on a cell's side", "coffee_table", {}, 0, {1, 1, 1}, 2, {0.07f, coffee + 0.005f, 0.15f}, coffee + 0.01f},
      {"hull can where House_1 drops the can", "coffee_table", {-1.5f, 0, 1.35f}, 0, {1, 1, 1}, 2, {-1.25f, 0.455f, 1.3f}, coffee + 0.01f},
      {"can inside a cell, turned table", "dining_table", {}, 37, {1, 1, 1}, 1, {0.05f, dining + 0.01f, 0.11f}, dining},
      {"can on a stretched table (scale 1.4, 1, 0.7)", "coffee_table", {}, 0, {1.4f, 1, 0.7f}, 1, {0.3f, coffee + 0.01f, 0.1f}, coffee},
      {"ball where House_1 drops it on the dining table", "dining_table", {0.9f, 0, 0.5f}, 90, {1, 1, 1}, 0, {0.75f, 0.825f, 0.3f}, dining + 0.05f},
  };
  for (const RestCase& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Table(Model(c.model), c.tablePos, c.yaw, c.scale);
    Rigidbody* rb = Body(c.body, c.origin);
    float moved = 0, spin = 0, asleepAt = -1;
    ASSERT_NE(rb, nullptr);
    Vector3 settled;
    const int steps = static_cast<int>(4 / Time::fixedDeltaTime);
    for (int i = 0; i < steps; ++i) {
      Engine::Step(Time::fixedDeltaTime);
      if (i == 25) settled = rb->position();  // landed by 0.5 s
      if (i >= 25) moved = std::max(moved, std::hypot(rb->position().x - settled.x, rb->position().z - settled.z));
      if (i >= 50) spin = std::max(spin, rb->angularVelocity().Magnitude());
      if (asleepAt < 0 && rb->IsSleeping()) asleepAt = static_cast<float>(i + 1) * Time::fixedDeltaTime;
    }
    Vector3 up = rb->rotation() * Vector3{0, 1, 0};
    EXPECT_LT(moved, 0.001f);
    EXPECT_LT(spin, 0.1f);
    EXPECT_GT(asleepAt, 0) << "never slept";
    EXPECT_LE(asleepAt, 3.0f);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_GT(up.y, std::cos(0.5f * 3.14159265f / 180));
    EXPECT_NEAR(rb->position().y, c.restY, 0.002f);
  }
}

// Rays straight down and slanted over a table, with its top merged and with its own triangles:
// the same hits, at the same distance and normal, on the same mesh triangle at the same texture
// coordinate (a brush paints by them), under a plain and a stretched scale.
TEST_F(FlatFacesFixture, RaysHitAMergedTopWhereTheMeshIsHitWithItsOwnTrianglesAndTextureCoordinates) {
  struct Case {
    const char* model;
    Vector3 scale;
    Vector3 dir;
    float top;  // of the table (its seams can let a ray through the full mesh); -1: no table
  };
  const Case cases[] = {
      {"dining_table", {1, 1, 1}, {0, -1, 0}, 0.765f},
      {"coffee_table", {1, 1, 1}, {0.3f, -1, 0.2f}, 0.425f},
      {"coffee_table", {1.4f, 1, 0.7f}, {0, -1, 0}, 0.425f},
      {"dining_table", {0.8f, 1.3f, 1.1f}, {-0.2f, -1, 0.35f}, 0.765f},
      // Their parts are boxes whose faces overlap in one plane: a hit there is on either's
      // triangle.
      {"armchair", {1, 1, 1}, {0, -1, 0}, -1},
      {"armchair", {1.2f, 0.9f, 1}, {0.6f, -1, 0.1f}, -1},
      {"bookshelf", {1, 1, 1}, {0.05f, -0.3f, 1}, -1},
      {"kitchen_counter", {1, 1, 1}, {0.2f, -1, 0.1f}, -1},
      {"sofa", {1, 1, 1}, {0.6f, -1, 0.3f}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " scale " + std::to_string(c.scale.x) + "," + std::to_string(c.scale.y) + "," + std::to_string(c.scale.z));
    std::vector<RaycastHit> hits[2];
    std::vector<bool> hit[2];
    for (int merged = 0; merged < 2; ++merged) {
      Reset();
      FlatFaces::SetEnabled(merged);
      Table(Model(c.model), {0.2f, 0, -0.1f}, 20, c.scale);
      Steps(1);
      for (float x = -1.3f; x <= 1.3f; x += 0.0371f)
        for (float z = -0.8f; z <= 0.8f; z += 0.0293f) {
          RaycastHit h;
          hit[merged].push_back(Physics::Raycast(Vector3{x, 2, z} - c.dir * 0.5f, c.dir.Normalized(), h, 10));
          hits[merged].push_back(h);
        }
    }
    ASSERT_EQ(hits[0].size(), hits[1].size());
    int onTable = 0, cracks = 0;
    for (size_t i = 0; i < hits[0].size(); ++i) {
      if (hit[0][i] != hit[1][i]) {
        // Only a ray through a seam of the grid, where Bullet's ray test can slip between two
        // triangles, may miss the full mesh: the merged top has no seam there.
        ++cracks;
        ASSERT_TRUE(hit[1][i]) << i;
        if (c.top >= 0) {
          EXPECT_NEAR(hits[1][i].point.y, c.top * c.scale.y, 1e-4f) << i;
        }
        continue;
      }
      if (!hit[0][i]) continue;
      ++onTable;
      const RaycastHit &a = hits[0][i], &b = hits[1][i];
      EXPECT_NEAR(a.distance, b.distance, 1e-4f) << i;
      EXPECT_GT(Vector3::Dot(a.normal, b.normal), 0.99999f) << i;
      if (c.top < 0) continue;
      EXPECT_EQ(a.triangleIndex, b.triangleIndex) << i;
      EXPECT_NEAR(a.textureCoord.x, b.textureCoord.x, 1e-4f) << i;
      EXPECT_NEAR(a.textureCoord.y, b.textureCoord.y, 1e-4f) << i;
      EXPECT_NEAR(a.textureWorldSize.x, b.textureWorldSize.x, 1e-3f) << i;
      EXPECT_NEAR(a.barycentricCoordinate.x, b.barycentricCoordinate.x, 1e-3f) << i;
      EXPECT_NEAR(a.barycentricCoordinate.y, b.barycentricCoordinate.y, 1e-3f) << i;
    }
    EXPECT_GT(onTable, 300);
    EXPECT_LE(cracks, 2);
  }
}

// Crates of 20 cm and 1 kg dropped 5 cm, each turned its own way, on a 4 m floor of 15 cm cells
// (merged into two triangles): all stand still and sleep as on a box collider, by 2.5 s. With
// only the narrow phase's point per triangle (and Bullet's perturbation) 12 of the 32 were still
// awake at 3 s and 3 at 6 s.
TEST_F(FlatFacesFixture, CratesDroppedOnAMergedFloorAllSleepWithinThreeSeconds) {
  auto m = std::make_shared<Mesh>();
  m->submeshes.emplace_back();
  const int cells = 27;
  const float size = 4.05f, h = size / 2;
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i)
      m->vertices.push_back({-h + size * static_cast<float>(i) / cells, 0, h - size * static_cast<float>(j) / cells});
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      uint32_t a = j * (cells + 1) + i, b = a + 1, c = a + cells + 2, d = a + cells + 1;
      m->submeshes[0].insert(m->submeshes[0].end(), {a, b, c, a, c, d});
    }
  Table(m, {});
  std::vector<Rigidbody*> crates;
  for (int i = 0; i < 32; ++i) {
    GameObject* g = GameObject::Create("Crate");
    g->transform()->SetPosition({-1.2f + 0.4f * static_cast<float>(i % 8), 0.15f, -0.6f + 0.4f * static_cast<float>(i / 8)});
    g->transform()->SetRotation(Quaternion::Euler(0, 7.0f * static_cast<float>(i), 0));
    g->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
    auto* rb = g->AddComponent<Rigidbody>();
    rb->mass = 1;
    crates.push_back(rb);
  }
  Steps(150);
  for (Rigidbody* rb : crates) {
    SCOPED_TRACE(rb->gameObject()->transform()->position().x);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_NEAR(rb->position().y, 0.1f, 0.002f);
    Vector3 up = rb->rotation() * Vector3{0, 1, 0};
    EXPECT_GT(up.y, std::cos(0.5f * 3.14159265f / 180));
  }
}

// A top of 6 x 4 cells of 15 cm (x from 0 to 0.9, z from 0 to 0.6, facing up), each cell split
// along one diagonal as the models are, shaped by `height` at its vertices.
std::shared_ptr<Mesh> GridTop(float (*height)(float x, float z)) {
  auto m = std::make_shared<Mesh>();
  m->name = "grid";
  m->submeshes.emplace_back();
  for (int j = 0; j <= 4; ++j)
    for (int i = 0; i <= 6; ++i) {
      float x = 0.15f * static_cast<float>(i), z = 0.6f - 0.15f * static_cast<float>(j);
      m->vertices.push_back({x, height(x, z), z});
      m->uv.push_back({x, z});
    }
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 6; ++i) {
      uint32_t a = j * 7 + i, b = a + 1, c = a + 8, d = a + 7;
      m->submeshes[0].insert(m->submeshes[0].end(), {a, b, c, a, c, d});
    }
  m->RecalculateNormals();
  return m;
}

// The grid's own surface at (x, z): linear over each cell's two triangles (split from its corner
// at the lowest x and highest z to the opposite one).
float GridHeight(float (*height)(float, float), float x, float z) {
  int i = std::clamp(static_cast<int>(x / 0.15f), 0, 5), j = std::clamp(static_cast<int>((0.6f - z) / 0.15f), 0, 3);
  float x0 = 0.15f * static_cast<float>(i), z0 = 0.6f - 0.15f * static_cast<float>(j);
  float u = (x - x0) / 0.15f, v = (z0 - z) / 0.15f;  // 0..1 along +x and -z
  float ha = height(x0, z0), hb = height(x0 + 0.15f, z0), hc = height(x0 + 0.15f, z0 - 0.15f),
        hd = height(x0, z0 - 0.15f);
  return u >= v ? ha + (hb - ha) * (u - v) + (hc - ha) * v : ha + (hd - ha) * (v - u) + (hc - ha) * u;
}

float Flat(float, float) { return 0; }
// Folded up by 30 degrees along x = 0.45.
float Creased(float x, float) { return x > 0.451f ? (x - 0.45f) * 0.57735f : 0; }
// One inner vertex raised 1 mm.
float Bumped(float x, float z) { return std::fabs(x - 0.3f) < 0.01f && std::fabs(z - 0.3f) < 0.01f ? 0.001f : 0; }

// Rims and creases keep their place: the top's height, probed with rays straight down a few
// millimetres either side of every grid line, is the mesh's own, and a face that cannot be one
// flat outline (the plane around a 1 mm bump is a face with a hole) keeps its own triangles.
TEST_F(FlatFacesFixture, CreasesAndBumpsStayWhereTheMeshHasThemAndFlatFacesBecomeTwoTriangles) {
  struct Case {
    const char* name;
    float (*height)(float, float);
    int triangles;  // collision triangles of the top; the 48 of the grid when it is left alone
  };
  const Case cases[] = {
      {"flat", Flat, 2},
      {"creased 30 degrees along a grid line", Creased, 4},
      {"a vertex raised 1 mm", Bumped, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = GridTop(c.height);
    auto merged = FlatFaces::Merge(mesh->vertices, mesh->submeshes);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].merged ? static_cast<int>(merged[0].indices.size() / 3) : 48, c.triangles);
    Reset();
    Table(mesh, {});
    Steps(1);
    for (int i = 0; i <= 6; ++i)
      for (int j = 0; j <= 4; ++j)
        for (float dx : {-0.004f, 0.0f, 0.004f})
          for (float dz : {-0.004f, 0.004f}) {
            float x = std::clamp(0.15f * static_cast<float>(i) + dx, 0.001f, 0.899f);
            float z = std::clamp(0.15f * static_cast<float>(j) + dz, 0.001f, 0.599f);
            RaycastHit h;
            ASSERT_TRUE(Physics::Raycast(Vector3{x, 1, z}, Vector3{0, -1, 0}, h, 5)) << x << "," << z;
            EXPECT_NEAR(h.point.y, GridHeight(c.height, x, z), 2e-6f) << x << "," << z;
            EXPECT_NEAR(h.textureCoord.x, x, 1e-4f);
            EXPECT_NEAR(h.textureCoord.y, z, 1e-4f);
          }
  }
}

}  // namespace flatfaces
}  // namespace phystest
