// Physics components read from scene data by their registered names; bad values are reported
// and leave defaults.
#include <nlohmann/json.hpp>

#include "PhysicsTestSupport.h"
#include "platform/core/Ray.h"
#include "platform/data/AssetDatabase.h"
#include "platform/data/SceneBuilder.h"

namespace phystest {
namespace {

// Runs one JSON text through the whole scene load (add, finish, resume) into the active scene and
// returns a copy of the builder's errors, so a caller can check both the objects created and the
// complaints. The text must be valid JSON, since parse throws otherwise.
std::vector<std::string> Build(const std::string& text) {
  auto doc = nlohmann::json::parse(text);
  data::SceneBuilder b(AssetDatabase::Main());
  b.AddScene(doc, "assets/scenes/PhysicsData.json", *SceneManager::GetActiveScene());
  b.Finish();
  b.Resume();
  return b.errors();
}

TEST_F(PhysicsFixture, ComponentsReadTheirFieldsFromSceneData) {
  auto errors = Build(R"({"objects": [
    {"name": "Bin", "position": [0, 0, 5], "components": [
      {"type": "Rigidbody", "mass": 3, "useGravity": false, "isKinematic": true,
       "constraints": ["FreezeRotation", "FreezePositionY"], "drag": 0.5, "angularDrag": 1},
      {"type": "BoxCollider", "center": [0, 1, 0], "size": [2, 2, 2]},
      {"type": "SphereCollider", "radius": 0.25, "isTrigger": true},
      {"type": "CapsuleCollider", "radius": 0.1, "height": 3, "direction": 0, "center": [0, 3, 0]}]},
    {"name": "Rock", "position": [10, 0, 5], "mesh": "Sphere", "components": [
      {"type": "MeshCollider", "convex": true}]},
    {"name": "Odd", "components": [{"type": "Rigidbody", "constraints": "Sideways"}]}
  ]})");
  // Only Odd's "Sideways" is a bad value. The assertion stops the test here on any other count, so
  // errors[0] below is never read from an empty list.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("constraints"), std::string::npos);

  auto* rb = GameObject::Find("Bin")->GetComponent<Rigidbody>();
  EXPECT_EQ(rb->mass, 3);
  EXPECT_FALSE(rb->useGravity);
  EXPECT_TRUE(rb->isKinematic);
  EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY);
  // The rejected value costs only that field: the Rigidbody itself is still added.
  EXPECT_EQ(GameObject::Find("Odd")->GetComponent<Rigidbody>()->constraints, RigidbodyConstraints::None);
  EXPECT_TRUE(GameObject::Find("Bin")->GetComponent<SphereCollider>()->isTrigger);
  EXPECT_EQ(GameObject::Find("Bin")->GetComponent<CapsuleCollider>()->direction, 0);
  EXPECT_TRUE(GameObject::Find("Rock")->GetComponent<MeshCollider>()->convex);

  RaycastHit hit;
  // At height 1.5 the ray meets only the box, which spans y 0..2 and z 4..6, hence distance 4. Had
  // center stayed at 0, the box would end at y 1 and be missed. The capsule lies along x at y 3,
  // above the ray.
  ASSERT_TRUE(Physics::Raycast(Ray({0, 1.5f, 0}, {0, 0, 1}), hit, 20, Physics::kAllLayers,
                               QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider.Get(), GameObject::Find("Bin")->GetComponent<BoxCollider>());
  EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
  ASSERT_TRUE(Physics::Raycast(Ray({10, 0, 0}, {0, 0, 1}), hit));
  EXPECT_NEAR(hit.distance, 4.5f, 0.03f);  // the sphere mesh's hull
}

TEST_F(PhysicsFixture, TriangleMeshesOnBodies) {
  Floor();
  // On a kinematic body the mesh stays a triangle mesh (with texture coordinates) and follows it.
  GameObject* board = GameObject::Create("Board");
  board->transform()->SetPosition({0, 2, 5});
  board->AddComponent<MeshFilter>()->mesh = Mesh::Primitive("Quad");
  board->AddComponent<Rigidbody>()->isKinematic = true;
  board->AddComponent<MeshCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0.25f, 2, 0}, {0, 0, 1}), hit));
  EXPECT_EQ(hit.rigidbody.Get(), board->GetComponent<Rigidbody>());
  // The quad spans x -0.5..0.5, so a hit at x 0.25 is three quarters of the way across: 0.25 + 0.5
  // = 0.75.
  EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-4f);
  board->transform()->SetPosition({0, 2, 8});
  Steps(1);
  ASSERT_TRUE(Physics::Raycast(Ray({0.25f, 2, 0}, {0, 0, 1}), hit));
  EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);

  // On a dynamic body a triangle mesh cannot collide as such: its hull falls and lands.
  GameObject* rock = GameObject::Create("Rock");
  rock->transform()->SetPosition({5, 3, 0});
  rock->AddComponent<MeshFilter>()->mesh = Mesh::Primitive("Cube");
  rock->AddComponent<MeshCollider>();
  // The body arrives after the collider, so a collider that began without one has to switch to its
  // hull.
  rock->AddComponent<Rigidbody>();
  // 3 s, while the 2.5 m drop takes about 0.7 s; the rest lets it settle at half its height.
  Steps(150);
  EXPECT_NEAR(rock->transform()->position().y, 0.5f, 0.05f);
  // A collider without any mesh is harmless.
  GameObject::Create("Empty")->AddComponent<MeshCollider>();
  Steps(1);
}

TEST_F(PhysicsFixture, LayerChangesAtRunTimeApplyToCollisions) {
  GameObject* player = Box("Player", {0, 0, 0}, {4, 1, 4}, 8);
  Rigidbody* rb = BodyBox("Crate", {0, 1.0f, 0});
  Physics::IgnoreLayerCollision(7, 8);
  Steps(60);
  EXPECT_NEAR(rb->transform()->position().y, 1.0f, 0.03f);  // resting on the player
  // Nothing but the layer changes here, so the contact already holding the crate has to be
  // dropped.
  rb->gameObject()->layer = 7;                                // picked up: held-object layer
  // 0.6 s of free fall is about 1.8 m, taking the crate from 1.0 to below the player's centre at
  // 0. This needs the scene to have no floor.
  Steps(30);
  EXPECT_LT(rb->transform()->position().y, player->transform()->position().y);
}

}  // namespace
}  // namespace phystest
