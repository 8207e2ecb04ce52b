#pragma once
// Base of every collider. A collider takes part in the physics world while it is enabled and its
// object is active. Colliders on an object with a Rigidbody, or below one, move with that body
// (the body's compound shape); the others are static and follow their Transform. A trigger
// collider does not collide: it reports objects entering, staying in and leaving its volume
// through OnTriggerEnter / OnTriggerStay / OnTriggerExit of the components on both objects.
// Sizes are in the object's local space and scale with its Transform.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ray.h"
#include "platform/core/Transform.h"
#include "platform/physics/Bounds.h"
#include "platform/physics/PhysicsField.h"
#include "platform/physics/RaycastHit.h"

class btCollisionShape;

namespace eng {

class Rigidbody;
struct ColliderState;

class Collider : public Component {
  VOSTREL_COMPONENT(Collider)
  Collider();
  ~Collider() override;

  PhysicsField<bool> isTrigger = false;

  // The body this collider moves with (its own object's or the nearest ancestor's); nullptr
  // when static or not in the world.
  Rigidbody* attachedRigidbody() const;
  // World-space box around the collider as the physics world has it; empty when not in it.
  Bounds bounds() const;
  // Casts a ray against this collider only; false when it misses within maxDistance.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Shape in the collider's space, sizes multiplied by `scale` (the absolute world scale);
  // nullptr when there is nothing to collide with. `keep` holds data the shape points into.
  virtual btCollisionShape* CreateShape(Vector3 scale, std::shared_ptr<void>& keep) = 0;
  // Offset of the shape from the object's origin, in the object's unscaled local space.
  virtual Vector3 ShapeCenter() const { return {}; }
  // True when the fields the shape was built from changed since SaveShapeParams.
  virtual bool ShapeParamsChanged() const = 0;
  virtual void SaveShapeParams() = 0;
  // True for a triangle-mesh (non-convex) shape: those never join a moving body's compound.
  virtual bool IsConcave() const { return false; }
  // Texture coordinates at a shape-space point (scaled) with the shape's triangle, if any.
  virtual void FillSurfaceInfo(Vector3 localPoint, int part, int triangle, RaycastHit& hit) const {}
  // Asks the world to rebuild the shape at the next step or query (after a field changed).
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  friend class Rigidbody;
  std::unique_ptr<ColliderState> phys_;
};

}  // namespace eng
