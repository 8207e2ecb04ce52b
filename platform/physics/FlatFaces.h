#pragma once
// Collision triangles of a mesh with its flat faces merged. The furniture models' faces are grids
// of small cells (for their baked lighting); on a grid a light box gets one contact point per
// triangle and step, stands on a point or two and rocks for seconds (on one large triangle it
// gets four points from MeshEdges::InstallBoxContacts's perturbation). Here each flat face (the
// triangles of one sub-mesh joined across shared edges in one plane) is triangulated again from
// its outline, leaving out the vertices inside it and those along its straight sides, so a table
// top is two triangles. Every vertex left is one of the mesh's own, unmoved: rims, creases,
// corners and borders stay exactly where they are, and two faces meeting at an edge keep the same
// vertices along it. A face with a hole, a pinched outline or one that does not triangulate
// keeps its own triangles. The render mesh is left as it is.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace eng::FlatFaces {

// One sub-mesh's collision triangles.
struct SubMesh {
  bool merged = false;              // false: the sub-mesh's own triangles, as they are
  std::vector<uint32_t> indices;    // three per triangle, into the mesh's vertices
  // Per merged triangle, the sub-mesh's triangles (their number in it) lying on it, for surface
  // hits (texture coordinates): triangle t's are covers[coverStart[t] .. coverStart[t + 1]).
  std::vector<uint32_t> coverStart;
  std::vector<uint32_t> covers;
};

// Every sub-mesh with its flat faces merged (indices checked by the caller). A sub-mesh where
// nothing merges comes back unmerged.
std::vector<SubMesh> Merge(const std::vector<Vector3>& vertices, const std::vector<std::vector<uint32_t>>& submeshes);

// Of a merged triangle's covers, the one `point` (in the mesh's space times `scale`) lies in,
// with its barycentric weights; -1 when there are none.
int Locate(const SubMesh& sub, int triangle, const std::vector<Vector3>& vertices,
           const std::vector<uint32_t>& triangles, Vector3 scale, Vector3 point, Vector3& weights);

// A corner's place on a 0.1 mm grid (the tolerance for a shared corner): equal keys, one corner.
uint64_t WeldKey(float x, float y, float z);

// Barycentric weights of `p` (in the triangle's plane) in triangle (a, b, c); false when it has
// no area.
bool Barycentric(Vector3 a, Vector3 b, Vector3 c, Vector3 p, Vector3& weights);

// Whether mesh shapes built from now on are merged (the benchmark's baseline switches it off).
void SetEnabled(bool on);

}  // namespace eng::FlatFaces
