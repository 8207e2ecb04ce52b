#pragma once
// Seams inside flat faces of triangle meshes. Where two triangles of a mesh lie in one plane, a
// body touching their shared edge gets a contact normal from the edge (tilted by how far the
// body is off it) instead of the face's: a ball at rest near a seam is pushed away from it, and
// on a model whose tops are a grid of small cells it starts to roll by itself. Bullet's
// internal-edge utility keeps each triangle's edge angles and clamps such normals to the face;
// here it is given only the edges between coplanar triangles, so real edges (a table's rim, a
// cylinder's facets) collide exactly as before, under any scale. Only spheres and capsules are
// corrected (their contact point moved under their centre too); boxes get their faces clipped
// against the triangles instead (BeforePair); hulls are left as the narrow phase has them.
class btBvhTriangleMeshShape;
class btCollisionObject;
struct btTriangleInfoMap;
struct btDispatcherInfo;

namespace eng::MeshEdges {

// The flat seams of `shape`, in a new map that is set on the shape and must outlive its use.
// Called whenever a triangle mesh shape is built.
btTriangleInfoMap* Generate(btBvhTriangleMeshShape* shape);

// Marks a world object of a triangle mesh collider (or clears the mark on any other object) so
// its new contact points have their normals corrected.
void Mark(btCollisionObject* object, bool triangleMesh);

// Before a pair is tested: a box about to touch a marked mesh gets its faces worked out (once),
// so Bullet clips its face against each triangle and a box on a grid stands on its corners; by
// default it gets one point per triangle and step, and a light box on a gridded top rocks on
// the seams for seconds.
void BeforePair(const btCollisionObject* a, const btCollisionObject* b);
// Set on a new world's dispatch settings (the clipping above is off by default).
void SetUp(btDispatcherInfo& info);

// Installs the correction as Bullet's contact-added callback (Bullet calls it only for pairs
// with a marked object). SetEnabled(false) takes it out for the program (the benchmark's
// baseline); Install does nothing until it is enabled again.
void Install();
void SetEnabled(bool on);

// Callbacks run and contact points corrected since the program started (the benchmark).
long long Callbacks();
long long Corrections();

}  // namespace eng::MeshEdges
