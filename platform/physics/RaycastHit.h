#pragma once
// What a ray or shape cast found. The references read as empty once their targets are gone, so
// a hit buffer kept across frames never dangles.
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace eng {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
  Vector3 point;             // world position of the hit
  Vector3 normal;            // surface normal there, unit length, facing the ray
  float distance = 0;        // from the ray's origin
  // Mesh colliders: interpolated mesh UV of the hit triangle; box colliders: the face UV of the
  // built-in cube's layout; other shapes: (0, 0).
  Vector2 textureCoord;
  // World length of one whole texture along u and along v at the hit (a brush of a size in world
  // units covers this share of the texture); (0, 0) where the shape has no texture layout.
  Vector2 textureWorldSize;
  Vector3 barycentricCoordinate;  // mesh colliders: weights of the hit triangle's corners
  int triangleIndex = -1;         // mesh colliders: triangle number across all sub-meshes
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;  // the body the collider belongs to; empty for a static collider
  Ref<Transform> transform;  // the body's transform when there is one, else the collider's
};

}  // namespace eng
