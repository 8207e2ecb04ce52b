// Bodies on triangle meshes whose flat faces are split into many triangles (the furniture
// models' tops are a grid of 15 cm cells): the seams between coplanar triangles must not push a
// body at rest, while the mesh's real edges and faces still act as before.
#include <algorithm>
#include <cmath>
#include <string>

#include <btBulletCollisionCommon.h>

#include "PhysicsTestSupport.h"
#include "platform/physics/MeshEdges.h"
#include "platform/render/GltfModel.h"

namespace phystest {
namespace {

const std::string kModels = std::string(VOSTREL_ASSETS) + "/models";

std::shared_ptr<Mesh> Model(const std::string& name) {
  std::string err;
  auto m = GltfModel::Load(kModels + "/" + name + ".glb", VOSTREL_ASSETS, err);
  EXPECT_TRUE(m) << name << ": " << err;
  return m;
}

// A flat plate `size` wide in x and z, its top at y = 0, split into `cells` x `cells` quads of
// two triangles each (the same winding the furniture models use), with its sides and bottom.
std::shared_ptr<Mesh> Plate(float size, int cells) {
  auto m = std::make_shared<Mesh>();
  m->name = "plate" + std::to_string(cells);
  m->submeshes.emplace_back();
  auto quad = [&](Vector3 o, Vector3 eu, Vector3 ev, int nu, int nv) {
    auto base = static_cast<uint32_t>(m->vertices.size());
    for (int j = 0; j <= nv; ++j)
      for (int i = 0; i <= nu; ++i)
        m->vertices.push_back(o + eu * (static_cast<float>(i) / nu) + ev * (static_cast<float>(j) / nv));
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) {
        uint32_t a = base + j * (nu + 1) + i, b = a + 1, c = a + nu + 2, d = a + nu + 1;
        m->submeshes[0].insert(m->submeshes[0].end(), {a, b, c, a, c, d});
      }
  };
  float h = size / 2, t = 0.05f;
  quad({-h, 0, h}, {size, 0, 0}, {0, 0, -size}, cells, cells);   // top, facing up
  quad({-h, -t, -h}, {size, 0, 0}, {0, 0, size}, 1, 1);          // bottom
  quad({-h, -t, h}, {size, 0, 0}, {0, t, 0}, 1, 1);              // +z
  quad({h, -t, -h}, {-size, 0, 0}, {0, t, 0}, 1, 1);             // -z
  quad({h, -t, h}, {0, 0, -size}, {0, t, 0}, 1, 1);              // +x
  quad({-h, -t, -h}, {0, 0, size}, {0, t, 0}, 1, 1);             // -x
  m->RecalculateNormals();
  return m;
}

GameObject* MeshTable(const std::string& name, std::shared_ptr<Mesh> mesh, Vector3 pos = {}, float yaw = 0) {
  GameObject* g = GameObject::Create(name);
  g->transform()->SetPosition(pos);
  g->transform()->SetRotation(Quaternion::Euler(0, yaw, 0));
  g->AddComponent<MeshFilter>()->mesh = std::move(mesh);
  g->AddComponent<MeshCollider>();
  return g;
}

// The paper ball of the houses: a 5 cm sphere of 100 g centred on its origin.
Rigidbody* Ball(Vector3 origin) {
  GameObject* g = GameObject::Create("Ball");
  g->transform()->SetPosition(origin);
  auto* s = g->AddComponent<SphereCollider>();
  s->radius = 0.05f;
  auto* rb = g->AddComponent<Rigidbody>();
  rb->mass = 0.1f;
  return rb;
}

// The houses' drink can: 100 g, a box 6.6 cm across and 12.5 cm tall standing on its origin.
Rigidbody* Can(Vector3 feet) {
  GameObject* g = GameObject::Create("Can");
  g->transform()->SetPosition(feet);
  auto* b = g->AddComponent<BoxCollider>();
  b->center = {0, 0.0625f, 0};
  b->size = {0.066f, 0.125f, 0.066f};
  auto* rb = g->AddComponent<Rigidbody>();
  rb->mass = 0.1f;
  return rb;
}

// A roller: a 5 cm thick capsule 30 cm long, lying along x, centred on its origin.
Rigidbody* Roller(Vector3 origin) {
  GameObject* g = GameObject::Create("Roller");
  g->transform()->SetPosition(origin);
  auto* c = g->AddComponent<CapsuleCollider>();
  c->radius = 0.05f;
  c->height = 0.3f;
  c->direction = 0;
  auto* rb = g->AddComponent<Rigidbody>();
  rb->mass = 0.3f;
  return rb;
}

float Horizontal(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// How a body set down on a table did over `seconds`.
struct Rest {
  float moved = 0;     // largest horizontal distance from where it settled after 0.5 s, metres
  float spin = 0;      // largest angular speed after 1.5 s, radians per second
  float speed = 0;     // largest linear speed after 1.5 s, metres per second
  float asleepAt = -1; // first second at which it slept
  bool asleepAtEnd = false;
  float tilt = 0;      // degrees between its up axis and the world's at the end
  float height = 0;    // of its origin at the end
};

Rest Watch(Rigidbody* rb, float seconds) {
  Rest r;
  // A drop has landed by 0.5 s and stopped bouncing by 1.5 s.
  const int settle = 25, quiet = 75, steps = static_cast<int>(seconds / Time::fixedDeltaTime);
  Vector3 settled;
  for (int i = 0; i < steps; ++i) {
    Engine::Step(Time::fixedDeltaTime);
    if (i == settle) settled = rb->position();
    if (i >= settle) r.moved = std::max(r.moved, Horizontal(rb->position(), settled));
    if (i >= quiet) {
      r.spin = std::max(r.spin, rb->angularVelocity().Magnitude());
      r.speed = std::max(r.speed, rb->velocity().Magnitude());
    }
    if (r.asleepAt < 0 && rb->IsSleeping()) r.asleepAt = static_cast<float>(i + 1) * Time::fixedDeltaTime;
  }
  r.asleepAtEnd = rb->IsSleeping();
  r.height = rb->position().y;
  Vector3 up = rb->rotation() * Vector3{0, 1, 0};
  r.tilt = std::acos(std::clamp(up.y, -1.0f, 1.0f)) * 57.29578f;
  return r;
}

class MeshEdgeFixture : public PhysicsFixture {
 protected:
  void Reset() {
    Engine::Shutdown();
    Physics::Install();
    Physics::ResetSettings();
    SceneManager::CreateEmptyScene("Test");
  }
};

// Table tops: dining table 1.6 x 0.9 m, top at 0.765 m, cells 16 x 15 cm (vertices at x = 0.16 k,
// z = 0.15 k); coffee table 1.1 x 0.6 m, top at 0.425 m, cells 13.75 x 15 cm (vertices at
// x = 0.1375 k, z = 0.15 k). Each cell is split along one diagonal.
struct RestCase {
  const char* name;
  const char* model;
  Vector3 tablePos;
  float tableYaw;
  int body;  // 0 ball, 1 box can, 2 lying capsule
  Vector3 origin;
  float restY;  // its origin at rest: the top plus the ball's radius, or the top (the can's feet)
};

TEST_F(MeshEdgeFixture, BodiesSetDownOnAGriddedTopStayWhereTheyAreAndSleep) {
  const float dining = 0.765f, coffee = 0.425f;
  const RestCase cases[] = {
      {"ball on a grid vertex", "dining_table", {}, 0, 0, {0, dining + 0.05f, 0}, dining + 0.05f},
      {"ball on a cell's side", "dining_table", {}, 0, 0, {0.08f, dining + 0.05f, 0}, dining + 0.05f},
      {"ball on a cell's diagonal", "dining_table", {}, 0, 0, {0.08f, dining + 0.05f, 0.075f}, dining + 0.05f},
      {"ball inside a triangle", "dining_table", {}, 0, 0, {0.04f, dining + 0.05f, 0.11f}, dining + 0.05f},
      {"ball where House_1 drops it (1 cm)", "dining_table", {0.9f, 0, 0.5f}, 90, 0, {0.75f, 0.825f, 0.3f}, dining + 0.05f},
      {"box can on a grid vertex", "coffee_table", {}, 0, 1, {0, coffee, 0}, coffee},
      {"capsule lying across seams (1 cm drop)", "dining_table", {}, 0, 2, {0.03f, dining + 0.06f, 0.013f}, dining + 0.05f},
      {"capsule lying along a row of seams", "dining_table", {}, 0, 2, {0.1f, dining + 0.05f, 0.002f}, dining + 0.05f},
  };
  for (const RestCase& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    MeshTable("Table", Model(c.model), c.tablePos, c.tableYaw);
    Rigidbody* rb = c.body == 0 ? Ball(c.origin) : c.body == 1 ? Can(c.origin) : Roller(c.origin);
    Rest r = Watch(rb, 6);
    EXPECT_LT(r.moved, 0.001f);
    EXPECT_LT(r.spin, 0.1f);
    EXPECT_LT(r.speed, 0.01f);
    EXPECT_GT(r.asleepAt, 0) << "never slept";
    EXPECT_LT(r.asleepAt, 3.5f);
    EXPECT_TRUE(r.asleepAtEnd);
    if (c.body != 2) EXPECT_LT(r.tilt, 0.5f);  // a lying capsule's up axis is its side
    EXPECT_NEAR(r.height, c.restY, 0.002f);
  }
}

// A mesh swapped for another, or changed where it is, gets its seams worked out again: the
// ball dropped where House_1 drops it on the dining table stays where it lands.
TEST_F(MeshEdgeFixture, AMeshSwappedOrChangedInPlaceKeepsBodiesOnItsNewSeamsAtRest) {
  for (bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "changed in place" : "swapped");
    Reset();
    GameObject* table = MeshTable("Table", Plate(1.5f, 1), {0.9f, 0.765f, 0.5f}, 90);
    Steps(2);
    auto dining = Model("dining_table");
    auto& filter = *table->GetComponent<MeshFilter>();
    if (inPlace) {
      auto m = filter.mesh;
      m->vertices = dining->vertices;
      m->normals = dining->normals;
      m->submeshes = dining->submeshes;
      ++m->version;
    } else {
      filter.mesh = dining;
    }
    table->transform()->SetPosition({0.9f, 0, 0.5f});
    Rigidbody* ball = Ball({0.75f, 0.825f, 0.3f});
    Rest r = Watch(ball, 5);
    EXPECT_LT(r.moved, 0.001f);
    EXPECT_LT(r.spin, 0.1f);
    EXPECT_GT(r.asleepAt, 0) << "never slept";
    EXPECT_TRUE(r.asleepAtEnd);
  }
}

// Which edges count as seams inside one face: on a 3 x 2 grid of quads (vertices every 15 cm,
// each quad split along a diagonal) every inner edge, except those along a fold of the given
// angle between the second and third columns; never the border.
TEST(MeshEdgeSeams, OnlyEdgesBetweenCoplanarTrianglesAreSeams) {
  struct Case {
    const char* name;
    float foldDegrees;
    int seams;  // triangle edges marked as seams (each inner edge counts for both its triangles)
  };
  // 3 x 2 quads: 12 triangles; inner edges: 6 diagonals, 4 between columns, 3 between rows.
  const Case cases[] = {
      {"flat", 0, 2 * 13},
      {"folded 0.01 degrees (float noise of an exported model)", 0.01f, 2 * 13},
      {"folded 1 degree", 1, 2 * 11},
      {"folded 30 degrees", 30, 2 * 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<btVector3> v;
    const float a = c.foldDegrees * 3.14159265f / 180;
    for (int j = 0; j <= 2; ++j)
      for (int i = 0; i <= 3; ++i) {
        float x = 0.15f * static_cast<float>(i), y = 0;
        if (i == 3) x = 0.3f + 0.15f * std::cos(a), y = 0.15f * std::sin(a);
        v.emplace_back(x, y, -0.15f * static_cast<float>(j));
      }
    std::vector<int> idx;
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i) {
        int p = j * 4 + i, q = p + 1, r = p + 5, s = p + 4;
        idx.insert(idx.end(), {p, q, r, p, r, s});
      }
    btTriangleIndexVertexArray array(static_cast<int>(idx.size() / 3), idx.data(), 3 * sizeof(int),
                                     static_cast<int>(v.size()), &v[0][0], sizeof(btVector3));
    btBvhTriangleMeshShape shape(&array, true, true);
    std::unique_ptr<btTriangleInfoMap> map(MeshEdges::Generate(&shape));
    ASSERT_TRUE(map);
    int seams = 0;
    for (int t = 0; t < 12; ++t)
      if (const btTriangleInfo* info = map->find(btHashInt(t)))
        for (btScalar e : {info->m_edgeV0V1Angle, info->m_edgeV1V2Angle, info->m_edgeV2V0Angle}) seams += e == 0;
    EXPECT_EQ(seams, c.seams);
    EXPECT_EQ(shape.getTriangleInfoMap(), map.get());
    shape.setTriangleInfoMap(nullptr);
  }
}

// What the seams must not change, against the same top as a box collider: a ball rolled
// across the grid keeps rolling as far, a ball rolled off the rim falls the same way, a box
// dropped on it lands flat at the same height.
struct MotionCase {
  const char* name;
  int body;  // 0 ball rolled, 1 box dropped level, 2 box dropped tilted 25 degrees
  Vector3 start;
  Vector3 velocity;
  float seconds;
  float near;  // how close it ends to where it ends on the box, metres
};

TEST_F(MeshEdgeFixture, MotionOnTheGridMatchesTheSameTopAsABox) {
  const float top = 0.765f;
  const MotionCase cases[] = {
      {"ball rolled across the grid", 0, {-0.6f, top + 0.05f, -0.3f}, {0.3f, 0, 0.12f}, 3, 0.005f},
      // The collision top is one flat face now: what is left is Bullet's sphere-triangle
      // contact against its sphere-box one, about 1% of a slow 58 cm roll (6.4 mm).
      {"ball rolled slowly along a row of seams", 0, {-0.64f, top + 0.05f, 0}, {0.15f, 0, 0}, 3, 0.0075f},
      // The mesh's rim and the box's edge let the ball go a few milliseconds apart.
      {"ball rolled off the rim", 0, {0.5f, top + 0.05f, 0.1f}, {0.3f, 0, 0}, 1.5f, 0.03f},
      {"box dropped level", 1, {0.1f, top + 0.2f, 0.05f}, {}, 2, 0},
      {"box dropped tilted", 2, {-0.2f, top + 0.25f, 0}, {}, 3, 0},
  };
  for (const MotionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Vector3 end[2], vel[2];
    float tilt[2] = {0, 0};
    for (int mesh = 0; mesh < 2; ++mesh) {
      Reset();
      if (mesh) {
        MeshTable("Table", Model("dining_table"));
      } else {
        Box("Top", {0, 0.74f, 0}, {1.6f, 0.05f, 0.9f});
      }
      Rigidbody* rb = nullptr;
      if (c.body == 0) {
        rb = Ball(c.start);
        rb->SetVelocity(c.velocity);
        // Rolling without slipping: spin about the axis across the motion (under the 7 rad/s cap).
        rb->SetAngularVelocity(Vector3{c.velocity.z, 0, -c.velocity.x} / 0.05f);
      } else {
        rb = BodyBox("Box", c.start);
        rb->transform()->SetLocalScale({0.2f, 0.2f, 0.2f});
        if (c.body == 2) rb->transform()->SetRotation(Quaternion::Euler(25, 10, 0));
      }
      Rest r = Watch(rb, c.seconds);
      end[mesh] = rb->position();
      vel[mesh] = rb->velocity();
      tilt[mesh] = r.tilt;
    }
    if (c.body == 0) {
      EXPECT_NEAR(end[1].x, end[0].x, c.near);
      EXPECT_NEAR(end[1].y, end[0].y, c.near);
      EXPECT_NEAR(end[1].z, end[0].z, c.near);
      EXPECT_NEAR(vel[1].Magnitude(), vel[0].Magnitude(), 0.05f * vel[0].Magnitude() + 0.01f);
    } else {  // a tumbling box ends up elsewhere on each top, but flat on a face at one height
      EXPECT_LT(std::fmod(tilt[0] + 1, 90.0f), 2.0f) << tilt[0];
      EXPECT_LT(std::fmod(tilt[1] + 1, 90.0f), 2.0f) << tilt[1];
      EXPECT_NEAR(end[1].y, end[0].y, 0.003f);
      EXPECT_NEAR(end[1].y, top + 0.1f, 0.005f);
    }
  }
}

}  // namespace
}  // namespace phystest
