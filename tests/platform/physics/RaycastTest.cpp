// Ray casts: closest hit, layer masks, the obstacle test, triggers, texture coordinates on mesh
// and box colliders, the buffer variant (nearest first, allocation-free), sweeps and overlaps.
#include "PhysicsTestSupport.h"
// Heap allocations read from the program's own counter.
#include "bench/support/AllocCounter.h"
#include "platform/core/Ray.h"

namespace phystest {
namespace {

const Ray kForward({0, 0, 0}, {0, 0, 1});

TEST_F(PhysicsFixture, ClosestOfThreeBodiesIsHitAndTheBufferComesNearestFirst) {
  // Made far to near, so creation order is not the answer.
  Rigidbody* far = BodyBox("Far", {0, 0, 15});
  Rigidbody* mid = BodyBox("Mid", {0, 0, 10});
  Rigidbody* near = BodyBox("Near", {0, 0, 5});
  for (Rigidbody* rb : {far, mid, near}) rb->useGravity = false;
  Steps(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(kForward, hit));
  EXPECT_EQ(hit.rigidbody.Get(), near);
  EXPECT_EQ(hit.collider->gameObject()->name, "Near");
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);

  RaycastHit buf[3];
  ASSERT_EQ(Physics::RaycastNonAlloc(kForward, buf, 3), 3);
  EXPECT_EQ(buf[0].rigidbody.Get(), near);
  EXPECT_EQ(buf[1].rigidbody.Get(), mid);
  EXPECT_EQ(buf[2].rigidbody.Get(), far);
  RaycastHit two[2];
  ASSERT_EQ(Physics::RaycastNonAlloc(kForward, two, 2), 2);
  EXPECT_EQ(two[0].rigidbody.Get(), near);
  EXPECT_EQ(two[1].rigidbody.Get(), mid);
  EXPECT_EQ(Physics::RaycastNonAlloc(kForward, buf, 3, 9.0f), 1);  // within the distance only
  EXPECT_EQ(Physics::RaycastAll(kForward).size(), 3u);
}

TEST_F(PhysicsFixture, LayerMaskSkipsALayer) {
  Box("Glass", {0, 0, 5}, {1, 1, 1}, 8);
  Box("Wall", {0, 0, 10});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(kForward, hit, Physics::kInfinity, ~(1 << 8)));
  EXPECT_EQ(hit.collider->gameObject()->name, "Wall");
  ASSERT_TRUE(Physics::Raycast(kForward, hit, Physics::kInfinity, 1 << 8));
  EXPECT_EQ(hit.collider->gameObject()->name, "Glass");
  EXPECT_FALSE(Physics::Raycast(kForward, hit, Physics::kInfinity, 1 << 9));
  // The layer is read when casting: a change shows at once, without a step.
  GameObject::Find("Glass")->layer = 0;
  ASSERT_TRUE(Physics::Raycast(kForward, hit, Physics::kInfinity, ~(1 << 8)));
  EXPECT_EQ(hit.collider->gameObject()->name, "Glass");
  // "Ignore Raycast" is left out by default.
  GameObject::Find("Glass")->layer = 2;
  ASSERT_TRUE(Physics::Raycast(kForward, hit));
  EXPECT_EQ(hit.collider->gameObject()->name, "Wall");
}

TEST_F(PhysicsFixture, ObstacleTestUpToTheHitDistance) {
  const int pick = 1 << 9, obstacle = 1 << 10;
  Box("Item", {0, 0, 10}, {1, 1, 1}, 9);
  GameObject* wall = Box("Wall", {0, 0, 5}, {4, 4, 0.2f}, 10);
  RaycastHit hits[1];
  ASSERT_EQ(Physics::RaycastNonAlloc(kForward, hits, 1, 20, pick), 1);
  float d = Vector3::Distance(kForward.origin, hits[0].point);
  EXPECT_TRUE(Physics::Raycast(kForward, d, obstacle));  // the wall is in front: blocked
  wall->transform()->SetPosition({0, 0, 12});
  Steps(1);
  ASSERT_EQ(Physics::RaycastNonAlloc(kForward, hits, 1, 20, pick), 1);
  d = Vector3::Distance(kForward.origin, hits[0].point);
  EXPECT_FALSE(Physics::Raycast(kForward, d, obstacle));  // behind the item: not an obstacle
  EXPECT_TRUE(Physics::Raycast(kForward, 20, obstacle));
}

struct FaceCase {
  Vector3 origin, direction;
  Vector2 uv;
};

TEST_F(PhysicsFixture, TextureCoordinateOnABoxFaceFollowsTheCubeLayout) {
  // A 2x2x2 box at the origin; each ray hits a face a quarter of the way from its centre.
  const FaceCase cases[] = {
      {{0.5f, -0.5f, -5}, {0, 0, 1}, {0.25f, 0.25f}},   // -Z face
      {{0.5f, -0.5f, 5}, {0, 0, -1}, {0.75f, 0.25f}},   // +Z face
      {{5, -0.5f, 0.5f}, {-1, 0, 0}, {0.25f, 0.25f}},   // +X face
      {{-5, -0.5f, 0.5f}, {1, 0, 0}, {0.75f, 0.25f}},   // -X face
      {{0.5f, 5, 0.5f}, {0, -1, 0}, {0.75f, 0.25f}},    // +Y face
      {{0.5f, -5, 0.5f}, {0, 1, 0}, {0.75f, 0.75f}},    // -Y face
  };
  GameObject* cube = Box("Cube", {0, 0, 0}, {2, 2, 2});
  cube->transform()->SetEulerAngles({0, 90, 0});
  cube->transform()->SetEulerAngles({0, 0, 0});
  Steps(1);
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "ray along " << c.direction.x << "," << c.direction.y << "," << c.direction.z);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray(c.origin, c.direction), hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-4f);
    EXPECT_NEAR(hit.textureWorldSize.x, 2.0f, 1e-4f);  // one texture spans the whole face
    EXPECT_NEAR(hit.textureWorldSize.y, 2.0f, 1e-4f);
  }
  // A stretched box: each face's texture spans that face's own sides.
  GameObject* wall = Box("Wall", {0, 0, 20}, {4, 3, 0.2f});
  Steps(1);
  RaycastHit wh;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 15}, {0, 0, 1}), wh));
  ASSERT_EQ(wh.collider.Get()->gameObject(), wall);
  EXPECT_NEAR(wh.textureWorldSize.x, 4.0f, 1e-3f);
  EXPECT_NEAR(wh.textureWorldSize.y, 3.0f, 1e-3f);
  ASSERT_TRUE(Physics::Raycast(Ray({5, 0, 20}, {-1, 0, 0}), wh));
  EXPECT_NEAR(wh.textureWorldSize.x, 0.2f, 1e-3f);
  EXPECT_NEAR(wh.textureWorldSize.y, 3.0f, 1e-3f);
  GameObject::DestroyImmediate(wall);
  // The same holds for a box that is part of a body, turned with it.
  cube->AddComponent<Rigidbody>()->isKinematic = true;
  cube->transform()->SetEulerAngles({0, 180, 0});
  Steps(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0.5f, -0.5f, -5}, {0, 0, 1}), hit));
  EXPECT_EQ(hit.rigidbody.Get(), cube->GetComponent<Rigidbody>());
  EXPECT_NEAR(hit.textureCoord.x, 0.25f, 1e-4f);  // now the +Z face, seen mirrored
  EXPECT_NEAR(hit.textureCoord.y, 0.25f, 1e-4f);
}

TEST_F(PhysicsFixture, TextureCoordinateOnAMeshColliderInterpolatesTheHitTriangle) {
  GameObject* quad = GameObject::Create("Poster");
  quad->AddComponent<MeshFilter>()->mesh = Mesh::Primitive("Quad");
  quad->AddComponent<MeshCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0.2f, -0.3f, -5}, {0, 0, 1}), hit));
  EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
  EXPECT_NEAR(hit.textureCoord.x, 0.7f, 1e-4f);
  EXPECT_NEAR(hit.textureCoord.y, 0.2f, 1e-4f);
  EXPECT_NEAR(hit.textureWorldSize.x, 1.0f, 1e-4f);
  EXPECT_NEAR(hit.textureWorldSize.y, 1.0f, 1e-4f);
  EXPECT_GE(hit.triangleIndex, 0);
  Vector3 b = hit.barycentricCoordinate;
  EXPECT_NEAR(b.x + b.y + b.z, 1.0f, 1e-5f);
  // Only the front faces answer, unless the project says otherwise.
  EXPECT_FALSE(Physics::Raycast(Ray({0.2f, -0.3f, 5}, {0, 0, -1}), hit));
  Physics::SetQueriesHitBackfaces(true);
  EXPECT_TRUE(Physics::Raycast(Ray({0.2f, -0.3f, 5}, {0, 0, -1}), hit));
  Physics::SetQueriesHitBackfaces(false);

  // A scaled, moved plane: 10x10 units times 2, uv across it.
  GameObject* floor = GameObject::Create("Floor");
  floor->transform()->SetPosition({100, 0, 0});
  floor->transform()->SetLocalScale({2, 1, 2});
  floor->AddComponent<MeshFilter>()->mesh = Mesh::Primitive("Plane");
  floor->AddComponent<MeshCollider>();
  ASSERT_TRUE(Physics::Raycast(Ray({103, 5, -5}, {0, -1, 0}), hit));
  EXPECT_NEAR(hit.textureCoord.x, 0.65f, 1e-4f);
  EXPECT_NEAR(hit.textureCoord.y, 0.25f, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
  EXPECT_NEAR(hit.textureWorldSize.x, 20.0f, 1e-3f);  // the 10-unit plane scaled by 2
  EXPECT_NEAR(hit.textureWorldSize.y, 20.0f, 1e-3f);
}

TEST_F(PhysicsFixture, TriggersAreHitAsTheProjectSettingOrTheCallSays) {
  Box("Volume", {0, 0, 5})->GetComponent<BoxCollider>()->isTrigger = true;
  Box("Wall", {0, 0, 10});
  RaycastHit hit;
  Physics::SetQueriesHitTriggers(true);
  ASSERT_TRUE(Physics::Raycast(kForward, hit));
  EXPECT_EQ(hit.collider->gameObject()->name, "Volume");
  ASSERT_TRUE(Physics::Raycast(kForward, hit, Physics::kInfinity, Physics::kDefaultRaycastLayers,
                               QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider->gameObject()->name, "Wall");
  Physics::SetQueriesHitTriggers(false);
  ASSERT_TRUE(Physics::Raycast(kForward, hit));
  EXPECT_EQ(hit.collider->gameObject()->name, "Wall");
  ASSERT_TRUE(Physics::Raycast(kForward, hit, Physics::kInfinity, Physics::kDefaultRaycastLayers,
                               QueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.collider->gameObject()->name, "Volume");
}

TEST_F(PhysicsFixture, RaysStartingInsideAColliderPassThroughIt) {
  Box("Room", {0, 0, 0}, {4, 4, 4});
  Box("Wall", {0, 0, 10});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(kForward, hit));
  EXPECT_EQ(hit.collider->gameObject()->name, "Wall");
}

TEST_F(PhysicsFixture, DisabledAndDestroyedCollidersAreNotHit) {
  GameObject* a = Box("A", {0, 0, 5});
  Box("B", {0, 0, 10});
  RaycastHit hit;
  a->GetComponent<BoxCollider>()->SetEnabled(false);
  ASSERT_TRUE(Physics::Raycast(kForward, hit));
  EXPECT_EQ(hit.collider->gameObject()->name, "B");
  a->GetComponent<BoxCollider>()->SetEnabled(true);
  ASSERT_TRUE(Physics::Raycast(kForward, hit));
  EXPECT_EQ(hit.collider->gameObject()->name, "A");
  GameObject::DestroyImmediate(a);
  ASSERT_TRUE(Physics::Raycast(kForward, hit));
  EXPECT_EQ(hit.collider->gameObject()->name, "B");
  // A hit kept in a buffer does not dangle once its object is gone.
  GameObject::DestroyImmediate(GameObject::Find("B"));
  Steps(1);
  EXPECT_FALSE(hit.collider);
  EXPECT_FALSE(hit.transform);
}

TEST_F(PhysicsFixture, TheBufferVariantAllocatesNothing) {
  Floor();
  for (int i = 0; i < 20; ++i) Box("Static" + std::to_string(i), {i * 1.5f - 15, 0.5f, 8});
  Rigidbody* rb = BodyBox("Body", {0, 0.5f, 4});
  Box("Leg", {0, 1.5f, 4})->transform()->SetParent(rb->transform(), true);
  GameObject* wall = GameObject::Create("Wall");
  wall->transform()->SetPosition({0, 0, 12});
  wall->transform()->SetEulerAngles({-90, 0, 0});
  wall->AddComponent<MeshFilter>()->mesh = Mesh::Primitive("Plane");
  wall->AddComponent<MeshCollider>();
  Box("Volume", {0, 1, 2})->GetComponent<BoxCollider>()->isTrigger = true;
  Steps(3);
  std::vector<RaycastHit> buffer(4);
  const Ray rays[] = {Ray({0, 0.6f, 0}, {0, 0, 1}), Ray({0, 1.4f, 0}, {0, 0.05f, 1}), Ray({-10, 0.5f, 0}, {0.3f, 0, 1}),
                      Ray({0, 5, 0}, {0, -1, 0})};
  int total = 0;
  for (const Ray& r : rays) total += Physics::RaycastNonAlloc(r, buffer);  // warm-up
  alloccount::Start();
  int again = 0;
  for (int k = 0; k < 50; ++k)
    for (const Ray& r : rays) again += Physics::RaycastNonAlloc(r, buffer, 30);
  RaycastHit one;
  for (int k = 0; k < 50; ++k) again += Physics::Raycast(rays[k % 4], one) ? 1 : 0;
  EXPECT_EQ(alloccount::Stop(), 0);
  EXPECT_GT(total, 4);
  EXPECT_GT(again, 200);
}

TEST_F(PhysicsFixture, ChangesShowInQueriesAfterTheNextStepOrASync) {
  GameObject* box = Box("Box", {0, 0, 5});
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast(kForward, hit));  // added this frame: already there
  box->transform()->SetPosition({3, 0, 5});
  EXPECT_TRUE(Physics::Raycast(kForward, hit));  // moved: not yet
  Physics::SyncTransforms();
  EXPECT_FALSE(Physics::Raycast(kForward, hit));
  box->transform()->SetPosition({0, 0, 5});
  Steps(1);
  EXPECT_TRUE(Physics::Raycast(kForward, hit));
}

TEST_F(PhysicsFixture, SphereCastOverlapAndCheckSphere) {
  Floor();
  Box("Post", {0, 1, 5}, {0.2f, 2, 0.2f}, 0);
  Box("Other", {0.8f, 1, 8}, {0.2f, 2, 0.2f}, 8);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Ray({0.5f, 1, 0}, {0, 0, 1}), hit, 20, 1));  // a thin ray misses the post
  ASSERT_TRUE(Physics::SphereCast(Ray({0.5f, 1, 0}, {0, 0, 1}), 0.5f, hit, 20, 1));
  EXPECT_EQ(hit.collider->gameObject()->name, "Post");
  EXPECT_NEAR(hit.distance, 4.9f - std::sqrt(0.25f - 0.16f), 0.02f);
  ASSERT_TRUE(Physics::CapsuleCast({0.5f, 0.7f, 0}, {0.5f, 1.5f, 0}, 0.5f, {0, 0, 1}, hit, 20, 1));
  EXPECT_EQ(hit.collider->gameObject()->name, "Post");

  EXPECT_TRUE(Physics::CheckSphere({0, 1, 5.4f}, 0.5f));
  EXPECT_FALSE(Physics::CheckSphere({0, 1, 6}, 0.5f, 1));
  Collider* found[4];
  int n = Physics::OverlapSphereNonAlloc({0.4f, 1, 6.5f}, 2.0f, found, 4);
  ASSERT_EQ(n, 3);  // floor, post, other, in the order they were made
  EXPECT_EQ(found[0]->gameObject()->name, "Floor");
  EXPECT_EQ(found[1]->gameObject()->name, "Post");
  EXPECT_EQ(found[2]->gameObject()->name, "Other");
  EXPECT_EQ(Physics::OverlapSphere({0.4f, 1, 6.5f}, 2.0f, 1 << 8).size(), 1u);
}

TEST_F(PhysicsFixture, ProjectSettingsFileLoadsAndBadSettingsKeepDefaults) {
  ASSERT_TRUE(Physics::LoadSettings(std::string(VOSTREL_ASSETS) + "/config/physics.json"));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(7, 8));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(7, 0));
  EXPECT_NEAR(Physics::gravity().y, -9.81f, 1e-5f);
  EXPECT_TRUE(Physics::queriesHitTriggers());

  std::vector<std::string> errors;
  EXPECT_FALSE(Physics::LoadSettingsText(
      R"({"gravity": "down", "queriesHitTriggers": 1, "ignoreLayerCollisions": [["Nope", 3], [1, 2]]})", &errors));
  EXPECT_EQ(errors.size(), 3u);
  EXPECT_NEAR(Physics::gravity().y, -9.81f, 1e-5f);
  EXPECT_TRUE(Physics::queriesHitTriggers());
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(1, 2));  // the good pair still applies
  errors.clear();
  EXPECT_FALSE(Physics::LoadSettingsText("{not json", &errors));
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(PhysicsFixture, IgnoredLayerPairsPassThroughEachOther) {
  Floor();
  Rigidbody* held = BodyBox("Held", {0, 3, 0});
  held->gameObject()->layer = 7;
  GameObject* player = Box("Player", {0, 1, 0}, {2, 0.5f, 2}, 8);
  Physics::IgnoreLayerCollision(7, 8);
  Steps(100);
  EXPECT_NEAR(held->transform()->position().y, 0.5f, 0.03f);  // through the player, onto the floor
  // Restored, a new drop lands on the player.
  Physics::IgnoreLayerCollision(7, 8, false);
  held->SetPosition({0, 3, 0});
  held->SetVelocity({});
  Steps(100);
  EXPECT_NEAR(held->transform()->position().y, player->transform()->position().y + 0.75f, 0.03f);
}


// Rays past boxes and spheres, clearly in or out and within a millimetre of an edge, a tangent
// or the ray's end. Expected distances and normals are worked out from the geometry by hand; a
// ray that misses its target goes on to the wall at z = 9.5.
struct EdgeCase {
  const char* name;
  Vector3 origin;
  float maxDistance;
  const char* hit;  // nullptr: nothing within maxDistance
  float distance;
  Vector3 normal;
};
struct RayEdges : PhysicsFixture, ::testing::WithParamInterface<EdgeCase> {};

TEST_P(RayEdges, HitExactlyWhatTheShapeCovers) {
  const EdgeCase& c = GetParam();
  Box("Wall", {0, 0, 10}, {60, 4, 1});
  Box("Cube", {0, 0, 5});
  // Turned 45 degrees about y: the ray at x = 10.2 enters its face whose normal is (1, 0, -1)/sqrt 2.
  Box("Turned", {10, 0, 5})->transform()->SetEulerAngles({0, 45, 0});
  GameObject* ball = GameObject::Create("Ball");
  ball->transform()->SetPosition({-10, 0, 5});
  ball->AddComponent<SphereCollider>()->radius = 0.5f;
  Rigidbody* body = BodyBox("Body", {20, 0, 5});
  body->isKinematic = true;
  Steps(1);
  RaycastHit hits[2];
  int n = Physics::RaycastNonAlloc(Ray(c.origin, {0, 0, 1}), hits, 2, c.maxDistance);
  if (!c.hit) {
    EXPECT_EQ(n, 0);
    return;
  }
  ASSERT_GE(n, 1);
  EXPECT_EQ(hits[0].collider->gameObject()->name, c.hit);
  EXPECT_NEAR(hits[0].distance, c.distance, 1e-3f);
  EXPECT_NEAR(hits[0].point.z, c.origin.z + c.distance, 1e-3f);
  EXPECT_NEAR(hits[0].normal.x, c.normal.x, 1e-3f);
  EXPECT_NEAR(hits[0].normal.y, c.normal.y, 1e-3f);
  EXPECT_NEAR(hits[0].normal.z, c.normal.z, 1e-3f);
  if (std::string(c.hit) == "Body") EXPECT_EQ(hits[0].rigidbody.Get(), body);
}

const Vector3 kBack{0, 0, -1};
const float kFar = 30;
INSTANTIATE_TEST_SUITE_P(
    PhysicsFixture, RayEdges,
    ::testing::Values(
        EdgeCase{"CubeFace", {0, 0, 0}, kFar, "Cube", 4.5f, kBack},
        EdgeCase{"CubeOneCentimetreInsideTheEdge", {0.49f, 0.3f, 0}, kFar, "Cube", 4.5f, kBack},
        EdgeCase{"CubeOneMillimetreInsideTheEdge", {0.499f, 0, 0}, kFar, "Cube", 4.5f, kBack},
        EdgeCase{"CubeOneMillimetreOutsideTheEdge", {0.501f, 0, 0}, kFar, "Wall", 9.5f, kBack},
        EdgeCase{"CubeOneCentimetreOutsideTheEdge", {0.51f, 0, 0}, kFar, "Wall", 9.5f, kBack},
        EdgeCase{"RayEndsOneCentimetreShort", {0, 0, 0}, 4.49f, nullptr, 0, {}},
        EdgeCase{"RayEndsOneMillimetreShort", {0, 0, 0}, 4.499f, nullptr, 0, {}},
        EdgeCase{"RayEndsOneMillimetrePast", {0, 0, 0}, 4.501f, "Cube", 4.5f, kBack},
        EdgeCase{"RayEndsOneCentimetrePast", {0, 0, 0}, 4.51f, "Cube", 4.5f, kBack},
        EdgeCase{"StartsOneCentimetreBeforeTheFace", {0, 0, 4.49f}, kFar, "Cube", 0.01f, kBack},
        EdgeCase{"StartsInsideTheCube", {0, 0, 5}, kFar, "Wall", 4.5f, kBack},
        EdgeCase{"StartsBehindTheCube", {0, 0, 5.6f}, kFar, "Wall", 3.9f, kBack},
        EdgeCase{"TurnedCube", {10.2f, 0, 0}, kFar, "Turned", 5.2f - 0.70710678f, {0.70710678f, 0, -0.70710678f}},
        EdgeCase{"BallCentre", {-10, 0, 0}, kFar, "Ball", 4.5f, kBack},
        // 0.3 off the axis: enters where z = 5 - sqrt(0.25 - 0.09) = 4.6, normal (-0.3, 0, -0.4) / 0.5.
        EdgeCase{"BallOffCentre", {-10.3f, 0, 0}, kFar, "Ball", 4.6f, {-0.6f, 0, -0.8f}},
        // 0.499 off the axis: z = 5 - sqrt(0.25 - 0.249001) = 4.968392.
        EdgeCase{"BallOneMillimetreInsideTheTangent", {-10.499f, 0, 0}, kFar, "Ball", 4.968392f,
                 {-0.998f, 0, -0.0632139f}},
        EdgeCase{"BallOneMillimetreOutsideTheTangent", {-10.501f, 0, 0}, kFar, "Wall", 9.5f, kBack},
        EdgeCase{"StartsInsideTheBall", {-10, 0, 5}, kFar, "Wall", 4.5f, kBack},
        EdgeCase{"StartsPastTheBall", {-10, 0, 5.6f}, kFar, "Wall", 3.9f, kBack},
        EdgeCase{"KinematicBody", {20, 0.2f, 0}, kFar, "Body", 4.5f, kBack}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace phystest
