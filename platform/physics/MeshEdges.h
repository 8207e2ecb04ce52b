#pragma once
// Seams inside flat faces of triangle meshes. Where two triangles of a mesh lie in one plane, a
// body touching their shared edge gets a contact normal from the edge (tilted by how far the
// body is off it) instead of the face's: a ball at rest near a seam is pushed away from it, and
// on a model whose tops are a grid of small cells it starts to roll by itself. Bullet's
// internal-edge utility keeps each triangle's edge angles and clamps such normals to the face;
// here it is given only the edges between coplanar triangles, so real edges (a table's rim, a
// cylinder's facets) collide exactly as before, under any scale. Only spheres and capsules are
// corrected (their contact point moved under their centre too); boxes and hulls are left as the
// narrow phase has them.
class btBvhTriangleMeshShape;
class btCollisionObject;
class btCollisionDispatcher;
struct btTriangleInfoMap;

namespace eng::MeshEdges {

// The flat seams of `shape`, in a new map that is set on the shape and must outlive its use
// (nullptr while the correction is switched off). Called whenever a triangle mesh shape is built.
btTriangleInfoMap* Generate(btBvhTriangleMeshShape* shape);

// Marks a world object of a triangle mesh collider (or clears the mark on any other object) so
// its new contact points have their normals corrected.
void Mark(btCollisionObject* object, bool triangleMesh);

// Installs the correction as Bullet's contact-added callback (Bullet calls it only for pairs
// with a marked object). SetEnabled(false) takes it out for the program, and mesh shapes
// built meanwhile get no seams (the benchmark's baseline).
void Install();
// Boxes, hulls and cylinders against a mesh's triangles: the narrow phase finds one point per
// triangle and step, so a box on one large triangle (a merged flat face, FlatFaces) stands on a
// point and rocks. A box gets its corners over the triangle as contacts; hulls and cylinders get
// Bullet's perturbation (more points with the body turned a little while the pair has fewer than
// four).
void InstallBoxContacts(btCollisionDispatcher* dispatcher);
// Whether worlds made from now on get them (the benchmark's baseline switches them off).
void SetBoxContactsEnabled(bool on);
void SetEnabled(bool on);

// Callbacks run and contact points corrected since the program started (the benchmark).
long long Callbacks();
long long Corrections();

}  // namespace eng::MeshEdges
