#pragma once
// The physics world's public face: settings, the step, ray and shape queries. Layers 0-31 with
// a collision matrix and the rest of the project settings come from assets/config/physics.json:
//   {"gravity": [0, -9.81, 0], "layers": {"7": "HeldObject", ...},
//    "queriesHitTriggers": true, "queriesHitBackfaces": false,
//    "ignoreLayerCollisions": [["HeldObject", "Player"], ...]}
// Queries see the world as of the last step plus colliders and bodies added since; Transform
// moves made since the last step show after the next one (or after SyncTransforms).
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ray.h"
#include "platform/physics/RaycastHit.h"

namespace eng {

class Collider;

enum class QueryTriggerInteraction {
  UseGlobal,  // as queriesHitTriggers says
  Ignore,     // never report triggers
  Collide,    // always report triggers
};

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  static constexpr int kAllLayers = -1;
  static constexpr int kIgnoreRaycastLayer = 1 << 2;
  static constexpr int kDefaultRaycastLayers = ~kIgnoreRaycastLayer;

  // Installs the physics step into the frame (Stage::Physics) and reads the project settings;
  // runs once, later calls do nothing. Adding a collider or body installs it too.
  static void Install();
  // One step of `seconds`: transforms in, simulate, poses out, trigger callbacks.
  static void Simulate(float seconds);
  // Applies Transform changes made since the last step to the world now.
  static void SyncTransforms();

  // Project settings. LoadSettings reads a physics.json file (false, with errors logged and the
  // defaults kept for bad parts, when it is damaged); ResetSettings restores the defaults.
  static bool LoadSettings(const std::string& fullPath);
  static bool LoadSettingsText(const std::string& jsonText, std::vector<std::string>* errors = nullptr);
  static void ResetSettings();
  static Vector3 gravity();
  static void SetGravity(Vector3 g);
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool on);
  static bool queriesHitBackfaces();
  static void SetQueriesHitBackfaces(bool on);
  // Makes the collision matrix skip (or restore) contacts and trigger reports between layers.
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
  // Mask of the layers `layer` collides with.
  static int GetLayerCollisionMask(int layer);

  // Closest hit along the ray within maxDistance on the layers of layerMask.
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Whether anything is hit (no hit record).
  static bool Raycast(const Ray& ray, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Whether anything lies on the segment from start to end.
  static bool Linecast(Vector3 start, Vector3 end, RaycastHit& hit, int layerMask = kDefaultRaycastLayers,
                       QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Fills `results` with up to `capacity` hits (one per collider), nearest first; returns how
  // many. Allocates nothing.
  static int RaycastNonAlloc(const Ray& ray, RaycastHit* results, int capacity, float maxDistance = kInfinity,
                             int layerMask = kDefaultRaycastLayers,
                             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // The same, and whether anything on blockerMask lies on the ray before hit 0 (`blocked`; false
  // without a hit): what a cast up to hit 0 against blockerMask would say. One cast when the two
  // masks share no layer, else those two casts.
  static int RaycastNonAllocBlocked(const Ray& ray, RaycastHit* results, int capacity, float maxDistance,
                                    int layerMask, int blockerMask, bool& blocked,
                                    QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Same, with the buffer's size as the capacity (the buffer is not resized).
  static int RaycastNonAlloc(const Ray& ray, std::vector<RaycastHit>& results, float maxDistance = kInfinity,
                             int layerMask = kDefaultRaycastLayers,
                             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Every hit, nearest first (allocates; prefer RaycastNonAlloc per frame).
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                            int layerMask = kDefaultRaycastLayers,
                                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

  // Sweeps a sphere of `radius` along the ray; the closest hit.
  static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = kInfinity,
                         int layerMask = kDefaultRaycastLayers,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Sweeps a capsule (sphere centres point1 and point2) along `direction`; the closest hit.
  static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hit,
                          float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                          QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

  // Whether any collider overlaps the sphere.
  static bool CheckSphere(Vector3 position, float radius, int layerMask = kDefaultRaycastLayers,
                          QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Colliders overlapping the sphere, up to `capacity`, in a stable order; returns how many.
  static int OverlapSphereNonAlloc(Vector3 position, float radius, Collider** results, int capacity,
                                   int layerMask = kAllLayers,
                                   QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider*> OverlapSphere(Vector3 position, float radius, int layerMask = kAllLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
};

}  // namespace eng
