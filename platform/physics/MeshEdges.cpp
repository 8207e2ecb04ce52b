#include "platform/physics/MeshEdges.h"

#include <btBulletCollisionCommon.h>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <unordered_map>
#include <vector>
#include <cmath>
#include <utility>

#include "platform/physics/FlatFaces.h"

namespace eng::MeshEdges {
namespace {

// Sine of the largest angle between two triangles' planes still taken as one face (0.06 deg):
// exported models are written in floats, so coplanar cells are not exactly so.
constexpr btScalar kPlanar = btScalar(1e-3);
// A contact this close to an edge that is not a flat seam (a rim, a crease, the mesh's border)
// is that edge's: it keeps the normal the narrow phase gave it.
constexpr btScalar kOnRealEdge = btScalar(1e-3);
// Deeper than this a body is not resting on the face but stuck into the mesh (placed
// overlapping it): the narrow phase's way out stands.
constexpr btScalar kDeep = btScalar(0.01);

std::atomic<long long> corrections{0}, callbacks{0};
std::atomic<bool> enabled{true};

btScalar DistanceToSegment(const btVector3& p, const btVector3& a, const btVector3& b) {
  btVector3 ab = b - a;
  btScalar len2 = ab.length2();
  btScalar t = len2 > 0 ? btClamped((p - a).dot(ab) / len2, btScalar(0), btScalar(1)) : btScalar(0);
  return (p - (a + ab * t)).length();
}

bool IsMeshTriangle(const btCollisionObjectWrapper* w) {
  return w->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE &&
         (w->getCollisionObject()->getCollisionFlags() & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

const btTriangleInfoMap* InfoOf(const btCollisionObject* o) {
  const btCollisionShape* s = o->getCollisionShape();
  if (s->getShapeType() == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE)
    return static_cast<const btScaledBvhTriangleMeshShape*>(s)->getChildShape()->getTriangleInfoMap();
  if (s->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
    return static_cast<const btBvhTriangleMeshShape*>(s)->getTriangleInfoMap();
  return nullptr;
}

// Whether the contact lies on one of the triangle's edges that is not a flat seam. `local` is
// the contact point on the mesh in the mesh object's space, where the triangle's corners are.
bool OnRealEdge(const btTriangleInfo& info, const btTriangleShape& tri, const btVector3& local) {
  const btScalar angles[3] = {info.m_edgeV0V1Angle, info.m_edgeV1V2Angle, info.m_edgeV2V0Angle};
  for (int e = 0; e < 3; ++e)
    if (angles[e] != 0 && DistanceToSegment(local, tri.m_vertices1[e], tri.m_vertices1[(e + 1) % 3]) < kOnRealEdge)
      return true;
  return false;
}

// Spheres and capsules: the shapes that roll or slide along a seam. A box or hull on a gridded
// face gets one point per triangle and step, with normals tilted by a thousandth at most;
// turning those straight made a light box settle later, not sooner (House_1's can: 8 s
// against 5).
bool IsRound(const btCollisionObjectWrapper* w) {
  int type = w->getCollisionShape()->getShapeType();
  return type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

// A sphere's or capsule's point deepest along -n: the ball's point right under its centre, not
// the one that faced the seam (pushed up there, a ball would be turned away from the seam, just
// as the seam's own normal pushed it).
void RoundSupport(const btCollisionObjectWrapper* w, const btVector3& n, const btVector3& near, btVector3& out) {
  const btCollisionShape* s = w->getCollisionShape();
  const btTransform& t = w->getWorldTransform();
  if (s->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    out = t.getOrigin() - n * static_cast<const btSphereShape*>(s)->getRadius();
    return;
  }
  const auto* c = static_cast<const btCapsuleShape*>(s);
  btVector3 axis = t.getBasis().getColumn(c->getUpAxis());
  btVector3 a = t.getOrigin() - axis * c->getHalfHeight(), b = t.getOrigin() + axis * c->getHalfHeight();
  btScalar along = axis.dot(n);
  btVector3 core;
  if (btFabs(along) > btScalar(1e-3)) {
    core = along > 0 ? a : b;
  } else {  // lying along the face: any point of its core is as deep; keep the one found
    btScalar k = btClamped((near - a).dot(axis), btScalar(0), 2 * c->getHalfHeight());
    core = a + axis * k;
  }
  out = core - n * c->getRadius();
}

// `cp` as Bullet keeps it with the mesh as its second object (the side the utility corrects).
void Correct(btManifoldPoint& cp, const btCollisionObjectWrapper* mesh, const btCollisionObjectWrapper* other, int part,
             int index) {
  if (!IsRound(other) || cp.m_distance1 < -kDeep) return;
  const auto& tri = *static_cast<const btTriangleShape*>(mesh->getCollisionShape());
  const btTransform& mt = mesh->getWorldTransform();
  const btTriangleInfoMap* map = InfoOf(mesh->getCollisionObject());
  if (!map) return;
  // Keyed as the utility keys it: part above the triangle's index.
  const btTriangleInfo* info = map->find(btHashInt((part << (31 - MAX_NUM_PARTS_IN_BITS)) | index));
  if (!info) return;
  if (OnRealEdge(*info, tri, cp.m_localPointB)) return;
  btVector3 before = cp.m_normalWorldOnB;
  // One-sided: only a body in front of the face (by its winding) is turned to its normal.
  btAdjustInternalEdgeContacts(cp, mesh, other, part, index);
  if (cp.m_normalWorldOnB == before) return;
  corrections.fetch_add(1, std::memory_order_relaxed);
  btVector3 onA;
  RoundSupport(other, cp.m_normalWorldOnB, cp.m_positionWorldOnA, onA);
  // Its depth below the face's plane, and the point on the face under it.
  cp.m_distance1 = (onA - mt * tri.m_vertices1[0]).dot(cp.m_normalWorldOnB);
  cp.m_positionWorldOnA = onA;
  cp.m_positionWorldOnB = onA - cp.m_normalWorldOnB * cp.m_distance1;
  cp.m_localPointA = other->getCollisionObject()->getWorldTransform().invXform(onA);
  cp.m_localPointB = mesh->getCollisionObject()->getWorldTransform().invXform(cp.m_positionWorldOnB);
}

bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                    const btCollisionObjectWrapper* w1, int part1, int index1) {
  callbacks.fetch_add(1, std::memory_order_relaxed);
  if (IsMeshTriangle(w1)) {
    Correct(cp, w1, w0, part1, index1);
  } else if (IsMeshTriangle(w0)) {
    // The mesh is the manifold's first object: turn the point round, correct it, turn it back.
    std::swap(cp.m_localPointA, cp.m_localPointB);
    std::swap(cp.m_positionWorldOnA, cp.m_positionWorldOnB);
    cp.m_normalWorldOnB = -cp.m_normalWorldOnB;
    Correct(cp, w0, w1, part0, index0);
    cp.m_normalWorldOnB = -cp.m_normalWorldOnB;
    std::swap(cp.m_localPointA, cp.m_localPointB);
    std::swap(cp.m_positionWorldOnA, cp.m_positionWorldOnB);
  }
  return false;  // Bullet ignores the answer
}

}  // namespace

btTriangleInfoMap* Generate(btBvhTriangleMeshShape* shape) {
  if (!enabled) return nullptr;
  // Edges found by their corners' positions (on a 0.1 mm grid, Bullet's own tolerance for a
  // shared corner), in one pass with hashing: Bullet's generator queries its tree once per
  // triangle, about a microsecond a triangle (11 ms of House_1's load).
  struct Tri {
    int part, index;
    btVector3 n;
    uint32_t corner[3];
  };
  std::vector<Tri> tris;
  std::unordered_map<uint64_t, uint32_t> corners;
  auto cornerOf = [&](const btVector3& v) {
    return corners.emplace(FlatFaces::WeldKey(v.x(), v.y(), v.z()), static_cast<uint32_t>(corners.size())).first->second;
  };
  const btStridingMeshInterface* mi = shape->getMeshInterface();
  size_t faces = 0;
  for (int part = 0; part < mi->getNumSubParts(); ++part) {
    const unsigned char *vb = nullptr, *ib = nullptr;
    int nv = 0, vstride = 0, istride = 0, nf = 0;
    PHY_ScalarType vt, it;
    mi->getLockedReadOnlyVertexIndexBase(&vb, nv, vt, vstride, &ib, istride, nf, it, part);
    faces += static_cast<size_t>(nf);
    mi->unLockReadOnlyVertexBase(part);
  }
  tris.reserve(faces);
  corners.reserve(faces * 2);
  for (int part = 0; part < mi->getNumSubParts(); ++part) {
    const unsigned char *vb = nullptr, *ib = nullptr;
    int nv = 0, vstride = 0, istride = 0, nf = 0;
    PHY_ScalarType vt, it;
    mi->getLockedReadOnlyVertexIndexBase(&vb, nv, vt, vstride, &ib, istride, nf, it, part);
    if (vt != PHY_FLOAT || it != PHY_INTEGER) {  // not how our colliders store meshes
      mi->unLockReadOnlyVertexBase(part);
      auto* map = new btTriangleInfoMap();
      map->m_planarEpsilon = kPlanar;
      btGenerateInternalEdgeInfo(shape, map);
      for (int i = 0; i < map->size(); ++i) {
        btTriangleInfo* t = map->getAtIndex(i);
        for (btScalar* e : {&t->m_edgeV0V1Angle, &t->m_edgeV1V2Angle, &t->m_edgeV2V0Angle}) *e = *e == 0 ? 0 : SIMD_2_PI;
        t->m_flags = 0;
      }
      shape->setTriangleInfoMap(map);
      return map;
    }
    for (int f = 0; f < nf; ++f) {
      const int* idx = reinterpret_cast<const int*>(ib + static_cast<size_t>(f) * istride);
      btVector3 v[3];
      for (int k = 0; k < 3; ++k) {
        const float* p = reinterpret_cast<const float*>(vb + static_cast<size_t>(idx[k]) * vstride);
        v[k].setValue(p[0], p[1], p[2]);
      }
      btVector3 n = (v[1] - v[0]).cross(v[2] - v[0]);
      if (n.length2() < btScalar(1e-16)) continue;  // no area: no face to turn to
      tris.push_back({part, f, n.normalized(), {cornerOf(v[0]), cornerOf(v[1]), cornerOf(v[2])}});
    }
    mi->unLockReadOnlyVertexBase(part);
  }
  // Each edge: the first triangle that has it, then (once a second came) a mark that it was paired.
  constexpr uint32_t kMany = 0xFFFFFFFF;
  std::unordered_map<uint64_t, std::pair<uint32_t, int>> edges;
  edges.reserve(tris.size() * 2);
  std::vector<std::array<bool, 3>> flat(tris.size(), {false, false, false});
  for (uint32_t t = 0; t < tris.size(); ++t)
    for (int e = 0; e < 3; ++e) {
      uint32_t a = tris[t].corner[e], b = tris[t].corner[(e + 1) % 3];
      if (a == b) continue;
      uint64_t key = static_cast<uint64_t>(std::min(a, b)) << 32 | std::max(a, b);
      auto [it, fresh] = edges.emplace(key, std::make_pair(t, e));
      if (fresh) continue;
      auto& [u, ue] = it->second;
      if (u == kMany) continue;
      const btVector3 &n0 = tris[u].n, &n1 = tris[t].n;
      if (n0.dot(n1) > 0 && n0.cross(n1).length() < kPlanar) {
        flat[u][ue] = true;
        flat[t][e] = true;
      }
      u = kMany;
    }
  auto* map = new btTriangleInfoMap();
  for (uint32_t t = 0; t < tris.size(); ++t) {
    if (!flat[t][0] && !flat[t][1] && !flat[t][2]) continue;
    btTriangleInfo info;
    info.m_edgeV0V1Angle = flat[t][0] ? 0 : SIMD_2_PI;
    info.m_edgeV1V2Angle = flat[t][1] ? 0 : SIMD_2_PI;
    info.m_edgeV2V0Angle = flat[t][2] ? 0 : SIMD_2_PI;
    map->insert(btHashInt((tris[t].part << (31 - MAX_NUM_PARTS_IN_BITS)) | tris[t].index), info);
  }
  shape->setTriangleInfoMap(map);
  return map;
}

void Mark(btCollisionObject* object, bool triangleMesh) {
  int flags = object->getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (triangleMesh) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  object->setCollisionFlags(flags);
}

std::atomic<bool> boxContacts{true};

// A box resting on a triangle: its corners within reach of the triangle's plane that lie over the
// triangle are contacts, with the face's normal (closed form, exact: a box on a merged face stands
// on its four corners, as on a box collider). Where none is (an edge over a rim, a box behind the
// face), the narrow phase's own answer is used.
struct BoxOnTriangle : btConvexConvexAlgorithm {
  using btConvexConvexAlgorithm::btConvexConvexAlgorithm;
  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, const btDispatcherInfo& info,
                        btManifoldResult* out) override {
    // Registered for (box, triangle): the box comes first.
    const btCollisionObjectWrapper* box = a;
    const btCollisionObjectWrapper* tri = b;
    if (box->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE ||
        tri->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE || !out->getPersistentManifold()) {
      btConvexConvexAlgorithm::processCollision(a, b, info, out);
      return;
    }
    const auto& t = *static_cast<const btTriangleShape*>(tri->getCollisionShape());
    const btTransform& tt = tri->getWorldTransform();
    const btVector3 p0 = tt * t.m_vertices1[0], p1 = tt * t.m_vertices1[1], p2 = tt * t.m_vertices1[2];
    btVector3 n = (p1 - p0).cross(p2 - p0);
    if (n.length2() < btScalar(1e-12)) return;
    n.normalize();
    const btTransform& bt = box->getWorldTransform();
    const btVector3 h = static_cast<const btBoxShape*>(box->getCollisionShape())->getHalfExtentsWithMargin();
    // Behind the face, or deep in it: not resting on it.
    const btScalar centre = (bt.getOrigin() - p0).dot(n);
    if (centre <= 0) {
      btConvexConvexAlgorithm::processCollision(a, b, info, out);
      return;
    }
    const btScalar reach = out->getPersistentManifold()->getContactBreakingThreshold();
    int added = 0;
    for (int k = 0; k < 8; ++k) {
      btVector3 c = bt * btVector3(k & 1 ? h.x() : -h.x(), k & 2 ? h.y() : -h.y(), k & 4 ? h.z() : -h.z());
      btScalar d = (c - p0).dot(n);
      if (d > reach || d < -centre) continue;  // deeper than the centre is high: not resting on it
      btVector3 q = c - n * d;
      // Over the triangle: on the inner side of each edge.
      if ((p1 - p0).cross(q - p0).dot(n) < 0 || (p2 - p1).cross(q - p1).dot(n) < 0 || (p0 - p2).cross(q - p2).dot(n) < 0)
        continue;
      out->addContactPoint(n, q, d);
      ++added;
    }
    if (added == 0) btConvexConvexAlgorithm::processCollision(a, b, info, out);
  }
};

struct BoxOnTriangleFunc : btConvexConvexAlgorithm::CreateFunc {
  using btConvexConvexAlgorithm::CreateFunc::CreateFunc;
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                                                 const btCollisionObjectWrapper* b) override {
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxOnTriangle));
    return new (mem) BoxOnTriangle(ci.m_manifold, ci, a, b, m_pdSolver, m_numPerturbationIterations,
                                   m_minimumPointsPerturbationThreshold);
  }
};

void SetBoxContactsEnabled(bool on) { boxContacts = on; }

void InstallBoxContacts(btCollisionDispatcher* dispatcher) {
  if (!boxContacts) return;
  static btGjkEpaPenetrationDepthSolver solver;
  // Perturbed until a pair has four points (the box's fallback too).
  auto perturbed = [](auto* f) {
    f->m_numPerturbationIterations = 4;
    f->m_minimumPointsPerturbationThreshold = 4;
    return f;
  };
  static btConvexConvexAlgorithm::CreateFunc* multi = perturbed(new btConvexConvexAlgorithm::CreateFunc(&solver));
  static BoxOnTriangleFunc* boxes = perturbed(new BoxOnTriangleFunc(&solver));
  dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, boxes);
  for (int type : {CONVEX_HULL_SHAPE_PROXYTYPE, CYLINDER_SHAPE_PROXYTYPE}) {
    dispatcher->registerCollisionCreateFunc(type, TRIANGLE_SHAPE_PROXYTYPE, multi);
    dispatcher->registerClosestPointsCreateFunc(type, TRIANGLE_SHAPE_PROXYTYPE, multi);
  }
}

void Install() { gContactAddedCallback = enabled ? &OnContactAdded : nullptr; }

void SetEnabled(bool on) {
  enabled = on;
  Install();
}

long long Callbacks() { return callbacks.load(std::memory_order_relaxed); }
long long Corrections() { return corrections.load(std::memory_order_relaxed); }

}  // namespace eng::MeshEdges
