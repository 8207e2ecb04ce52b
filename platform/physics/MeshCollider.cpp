/*
 * Builds the Bullet shape for a mesh, as a triangle mesh or as a convex hull, and turns ray hits
 * on the triangle mesh back into the mesh's own triangles. Triangle data is built once per mesh
 * version, unscaled, and shared through a cache of weak references; a thin wrapper shape adds the
 * collider's scale. CreateShape keeps that data and the scale for FillSurfaceInfo, which works in
 * the same scaled space. SaveShapeParams records what ShapeParamsChanged later compares against.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/data/Registry.h"

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <map>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/FlatFaces.h"
#include "platform/physics/MeshEdges.h"
#include "platform/render/MeshFilter.h"

namespace eng {

REGISTER_COMPONENT(MeshCollider)
    .base<Collider>()
    .field("sharedMesh", &MeshCollider::sharedMesh)
    .field("convex", &MeshCollider::convex);

// Triangles of one mesh version in Bullet's form, shared by every collider using that mesh. Flat
// faces are merged (FlatFaces): a hit on a merged triangle is traced back to the mesh's own.
struct MeshShapeData {
  // Keeps the mesh alive as long as this data, so the address used as cache key cannot pass to
  // another mesh meanwhile.
  std::shared_ptr<Mesh> mesh;
  uint32_t version = 0;
  // `array` points straight into `vertices` and `indices`, so neither may grow or shrink once it
  // is filled.
  std::vector<btScalar> vertices;  // x, y, z
  std::vector<int> indices;
  std::vector<int> partSubmesh;        // Bullet part -> sub-mesh
  // Counts the triangles of skipped sub-meshes too: if sub-mesh 0 has 12 triangles and is
  // rejected, sub-mesh 1 becomes part 0 with first triangle 12.
  std::vector<int> partFirstTriangle;  // Bullet part -> index of its first triangle in the mesh
  std::vector<FlatFaces::SubMesh> partFaces;  // Bullet part -> its merged faces (or not merged)
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::unique_ptr<btBvhTriangleMeshShape> bvh;
  // Edge angles of the flat seams, set on `bvh` (a rebuilt mesh is a new MeshShapeData).
  std::unique_ptr<btTriangleInfoMap> edges;
  // Members die in reverse order, `edges` before `bvh`, so the shape must let go of the map first
  // or it would hold a dangling pointer.
  ~MeshShapeData() {
    if (bvh) bvh->setTriangleInfoMap(nullptr);
  }
};

namespace {

std::shared_ptr<MeshShapeData> Acquire(const std::shared_ptr<Mesh>& mesh) {
  static std::map<const Mesh*, std::weak_ptr<MeshShapeData>>& cache = *new std::map<const Mesh*, std::weak_ptr<MeshShapeData>>();  // never destroyed: see Engine::Shutdown
  for (auto it = cache.begin(); it != cache.end();) it = it->second.expired() ? cache.erase(it) : std::next(it);
  if (auto it = cache.find(mesh.get()); it != cache.end())
    if (auto d = it->second.lock(); d && d->version == mesh->version) return d;

  auto d = std::make_shared<MeshShapeData>();
  d->mesh = mesh;
  d->version = mesh->version;
  d->vertices.reserve(mesh->vertices.size() * 3);
  for (const Vector3& v : mesh->vertices) d->vertices.insert(d->vertices.end(), {v.x, v.y, v.z});
  const size_t nv = mesh->vertices.size();
  int first = 0;
  // Offsets, not pointers: `indices` may reallocate while parts are appended, so addresses are
  // taken after the loop.
  std::vector<std::pair<size_t, size_t>> ranges;  // offset and count in `indices` per part
  std::vector<FlatFaces::SubMesh> merged = FlatFaces::Merge(mesh->vertices, mesh->submeshes);
  for (int sm = 0; sm < mesh->subMeshCount(); ++sm) {
    const auto& tri = mesh->submeshes[sm];
    int count = static_cast<int>(tri.size() / 3);
    bool ok = tri.size() % 3 == 0;
    for (uint32_t i : tri) ok = ok && i < nv;
    if (!ok)
      Log::Error("Mesh \"" + mesh->name + "\": sub-mesh " + std::to_string(sm) +
                 " has indices outside its vertices; it gets no collider");
    if (ok && count > 0) {
      FlatFaces::SubMesh& faces = merged[sm];
      const auto& use = faces.merged ? faces.indices : tri;
      ranges.emplace_back(d->indices.size(), use.size() / 3);
      d->indices.insert(d->indices.end(), use.begin(), use.end());
      // Already copied into `d->indices` (`use` may refer to this very vector, hence after the
      // insert). The covers stay, for Locate.
      faces.indices.clear();
      faces.indices.shrink_to_fit();
      d->partSubmesh.push_back(sm);
      d->partFirstTriangle.push_back(first);
      d->partFaces.push_back(std::move(faces));
    }
    // The mesh's own count, not the merged one, since hits report the mesh's numbering.
    first += count;
  }
  if (ranges.empty()) return nullptr;
  d->array = std::make_unique<btTriangleIndexVertexArray>();
  for (auto& [offset, count] : ranges) {
    btIndexedMesh m;
    m.m_numTriangles = static_cast<int>(count);
    m.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(d->indices.data() + offset);
    m.m_triangleIndexStride = 3 * sizeof(int);
    m.m_numVertices = static_cast<int>(nv);
    m.m_vertexBase = reinterpret_cast<const unsigned char*>(d->vertices.data());
    m.m_vertexStride = 3 * sizeof(btScalar);
    d->array->addIndexedMesh(m, PHY_INTEGER);
  }
  // Builds its tree from the parts at once, so they must all have been added by now.
  d->bvh = std::make_unique<btBvhTriangleMeshShape>(d->array.get(), true, true);
  d->edges.reset(MeshEdges::Generate(d->bvh.get()));
  cache[mesh.get()] = d;
  return d;
}

}  // namespace

std::shared_ptr<Mesh> MeshCollider::mesh() const {
  if (sharedMesh) return sharedMesh;
  if (gameObject())
    if (auto* mf = gameObject()->GetComponent<MeshFilter>()) return mf->mesh;
  return nullptr;
}

// Must choose the same mesh as mesh(): SaveShapeParams records that one and ShapeParamsChanged
// compares this one, so a difference would report a change at each check.
const Mesh* MeshCollider::CurrentMesh() const {
  if (sharedMesh) return sharedMesh.get();
  if (gameObject())
    if (auto* mf = gameObject()->GetComponent<MeshFilter>()) return mf->mesh.get();
  return nullptr;
}

bool MeshCollider::ShapeParamsChanged() const {
  // Asked every step (a mesh can change without a field write): no reference count touched.
  const Mesh* p = CurrentMesh();
  return p != builtMesh_ || (p && p->version != builtVersion_) || convex != builtConvex_;
}

void MeshCollider::SaveShapeParams() {
  auto m = mesh();
  builtMesh_ = m.get();
  builtVersion_ = m ? m->version : 0;
  builtConvex_ = convex;
}

btCollisionShape* MeshCollider::CreateShape(Vector3 scale, std::shared_ptr<void>& keep) {
  // Cleared before anything can fail, so after a hull or a failed build FillSurfaceInfo finds no
  // data and leaves the hit alone.
  keep.reset();
  data_.reset();
  builtConcave_ = false;
  builtScale_ = scale;
  auto m = mesh();
  if (!m) {
    Log::Warning("MeshCollider on " + gameObject()->name + " has no mesh; it collides with nothing");
    return nullptr;
  }
  btVector3 s(scale.x, scale.y, scale.z);
  if (wantConcave_ && !convex) {
    data_ = Acquire(m);
    if (!data_) return nullptr;
    // The wrapper returned below refers to the tree without owning it; whoever holds the shape
    // must hold `keep` at least as long.
    keep = data_;
    builtConcave_ = true;
    return new btScaledBvhTriangleMeshShape(data_->bvh.get(), s);
  }
  if (m->vertices.empty()) return nullptr;
  auto* hull = new btConvexHullShape();
  // `false` puts off the bounds update, which is then done once for all points.
  for (const Vector3& v : m->vertices) hull->addPoint(btVector3(v.x, v.y, v.z), false);
  hull->recalcLocalAabb();
  hull->optimizeConvexHull();
  hull->setLocalScaling(s);
  hull->setMargin(0.01f);  // the hull grows by its margin: keep it small
  return hull;
}

// `p` is in the collider's local space with the built scale applied. `triangle` is Bullet's number
// within the part; for a merged part that is a merged triangle until Locate replaces it with the
// sub-mesh's own. Any early return leaves `hit` unchanged.
void MeshCollider::FillSurfaceInfo(Vector3 p, int part, int triangle, RaycastHit& hit) const {
  if (!data_ || part < 0 || part >= static_cast<int>(data_->partSubmesh.size()) || triangle < 0) return;
  const Mesh& m = *data_->mesh;
  int sm = data_->partSubmesh[part];
  if (sm >= m.subMeshCount()) return;
  const auto& tri = m.submeshes[sm];
  size_t k = static_cast<size_t>(triangle) * 3;
  if (k + 2 >= tri.size()) return;
  float u = 0, v = 0, w = 0;
  Vector3 a, b, c;
  if (const FlatFaces::SubMesh& faces = data_->partFaces[part]; faces.merged) {
    Vector3 weights;
    triangle = FlatFaces::Locate(faces, triangle, m.vertices, tri, builtScale_, p, weights);
    if (triangle < 0) return;
    k = static_cast<size_t>(triangle) * 3;
    u = weights.x, v = weights.y, w = weights.z;
  }
  uint32_t i0 = tri[k], i1 = tri[k + 1], i2 = tri[k + 2];
  if (i0 >= m.vertices.size() || i1 >= m.vertices.size() || i2 >= m.vertices.size()) return;
  // Barycentric weights in the scaled shape space (an affine map keeps them).
  a = Vector3::Scale(m.vertices[i0], builtScale_), b = Vector3::Scale(m.vertices[i1], builtScale_),
  c = Vector3::Scale(m.vertices[i2], builtScale_);
  Vector3 v0 = b - a, v1 = c - a;
  if (!data_->partFaces[part].merged) {
    Vector3 weights;
    if (!FlatFaces::Barycentric(a, b, c, p, weights)) return;
    u = weights.x, v = weights.y, w = weights.z;
  }
  hit.barycentricCoordinate = {u, v, w};
  // With a first triangle of 12, triangle 5 of the sub-mesh is reported as 17.
  hit.triangleIndex = data_->partFirstTriangle[part] + triangle;
  if (m.uv.size() == m.vertices.size()) {
    hit.textureCoord = m.uv[i0] * u + m.uv[i1] * v + m.uv[i2] * w;
    // Edge vectors = dP/du * du + dP/dv * dv; solving the 2x2 gives how far one texture spans.
    Vector2 t1 = m.uv[i1] - m.uv[i0], t2 = m.uv[i2] - m.uv[i0];
    // Zero when the texture coordinates collapse to a line or point; the system then has no
    // solution and the texture size is left as it was.
    float det = t1.x * t2.y - t2.x * t1.y;
    if (std::fabs(det) > 1e-12f) {
      // Example: edges of 2 and 3 units at right angles, with t1 = (4, 0) and t2 = (0, 1), give
      // det = 4. dPdu is v0 / 4, length 0.5, as the texture repeats four times along 2 units; dPdv
      // is v1 * 4 / 4, length 3.
      Vector3 dPdu = (v0 * t2.y - v1 * t1.y) / det;
      Vector3 dPdv = (v1 * t1.x - v0 * t2.x) / det;
      hit.textureWorldSize = {dPdu.Magnitude(), dPdv.Magnitude()};
    }
  }
}

}  // namespace eng
