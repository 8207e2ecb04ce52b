#include "platform/physics/FlatFaces.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace eng::FlatFaces {
namespace {

// Sine of the largest angle between two triangles of one flat face, and of the largest turn along
// a straight side (0.06 degrees: exported models are written in floats). Their vertices must also
// lie within 1e-5 of the model's size from the face's plane, far under any real bump or crease.
constexpr float kParallel = 1e-3f;

std::atomic<bool> enabled{true};

// Twice the area's vector of triangle (a, b, c).
Vector3 AreaVector(Vector3 a, Vector3 b, Vector3 c) { return Vector3::Cross(b - a, c - a); }

struct Flat {  // a triangle projected on the plane of a merged one
  float x[3], y[3];
};

// Whether two triangles in one plane overlap (touching counts): no edge of either separates them.
bool Overlap(const Flat& a, const Flat& b, float eps) {
  for (const Flat* t : {&a, &b})
    for (int e = 0; e < 3; ++e) {
      float nx = t->y[(e + 1) % 3] - t->y[e], ny = t->x[e] - t->x[(e + 1) % 3];
      float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
      for (int s = 0; s < 2; ++s) {
        const Flat& f = s ? b : a;
        for (int k = 0; k < 3; ++k) {
          float d = f.x[k] * nx + f.y[k] * ny;
          lo[s] = std::min(lo[s], d);
          hi[s] = std::max(hi[s], d);
        }
      }
      float len = std::sqrt(nx * nx + ny * ny);
      if (lo[0] > hi[1] + eps * len || lo[1] > hi[0] + eps * len) return false;
    }
  return true;
}


// For every vertex, the first at the same place (on a 0.1 mm grid): a model's faces do not share
// vertices where their normals or texture coordinates differ.
std::vector<uint32_t> Weld(const std::vector<Vector3>& vertices) {
  std::vector<std::pair<uint64_t, uint32_t>> at(vertices.size());
  for (uint32_t i = 0; i < vertices.size(); ++i) {
    const Vector3& v = vertices[i];
    at[i] = {WeldKey(v.x, v.y, v.z), i};
  }
  std::sort(at.begin(), at.end());
  std::vector<uint32_t> rep(vertices.size());
  for (size_t k = 0; k < at.size(); ++k)
    rep[at[k].second] = k > 0 && at[k].first == at[k - 1].first ? rep[at[k - 1].second] : at[k].second;
  return rep;
}

// The outline's 2D frame of a face with normal n: (u, n x u) keeps its winding counter-clockwise.
struct Frame {
  Vector3 u, w;
  explicit Frame(Vector3 n) {
    u = Vector3::Cross(std::fabs(n.x) < 0.6f ? Vector3{1, 0, 0} : Vector3{0, 1, 0}, n).Normalized();
    w = Vector3::Cross(n, u);
  }
  void At(Vector3 p, float& x, float& y) const { x = Vector3::Dot(p, u), y = Vector3::Dot(p, w); }
};

// Ear clipping of a simple counter-clockwise polygon; false when it is not one.
bool Triangulate(const std::vector<uint32_t>& poly, const std::vector<Vector3>& v, const Frame& f, float eps,
                 std::vector<uint32_t>& out) {
  const size_t n = poly.size();
  std::vector<float> x(n), y(n);
  for (size_t i = 0; i < n; ++i) f.At(v[poly[i]], x[i], y[i]);
  std::vector<size_t> left(n);
  for (size_t i = 0; i < n; ++i) left[i] = i;
  auto cross = [&](size_t a, size_t b, size_t c) { return (x[b] - x[a]) * (y[c] - y[a]) - (y[b] - y[a]) * (x[c] - x[a]); };
  while (left.size() > 3) {
    bool clipped = false;
    const size_t m = left.size();
    for (size_t k = 0; k < m && !clipped; ++k) {
      size_t a = left[(k + m - 1) % m], b = left[k], c = left[(k + 1) % m];
      float area = cross(a, b, c);
      float ab = std::hypot(x[b] - x[a], y[b] - y[a]), bc = std::hypot(x[c] - x[b], y[c] - y[b]);
      if (area <= eps * std::max(ab, bc)) continue;  // reflex or straight: not an ear
      bool empty = true;
      for (size_t j : left) {
        if (j == a || j == b || j == c) continue;
        // Inside or on the ear's sides (a vertex on its new side would be a T-junction).
        if (cross(a, b, j) >= -eps * ab && cross(b, c, j) >= -eps * bc &&
            cross(c, a, j) >= -eps * std::hypot(x[a] - x[c], y[a] - y[c])) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      out.insert(out.end(), {poly[a], poly[b], poly[c]});
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
      clipped = true;
    }
    if (!clipped) return false;
  }
  if (cross(left[0], left[1], left[2]) <= 0) return false;
  out.insert(out.end(), {poly[left[0]], poly[left[1]], poly[left[2]]});
  return true;
}

}  // namespace

uint64_t WeldKey(float x, float y, float z) {
  auto q = [](float c) { return static_cast<uint64_t>(static_cast<int64_t>(std::llround(c * 1e4)) & 0x1FFFFF); };
  return q(x) | q(y) << 21 | q(z) << 42;
}

bool Barycentric(Vector3 a, Vector3 b, Vector3 c, Vector3 p, Vector3& w) {
  Vector3 v0 = b - a, v1 = c - a, v2 = p - a;
  float d00 = Vector3::Dot(v0, v0), d01 = Vector3::Dot(v0, v1), d11 = Vector3::Dot(v1, v1);
  float d20 = Vector3::Dot(v2, v0), d21 = Vector3::Dot(v2, v1);
  float den = d00 * d11 - d01 * d01;
  if (std::fabs(den) < 1e-20f) return false;
  float v = (d11 * d20 - d01 * d21) / den;
  float u = (d00 * d21 - d01 * d20) / den;
  w = {1 - v - u, v, u};
  return true;
}

std::vector<SubMesh> Merge(const std::vector<Vector3>& vertices, const std::vector<std::vector<uint32_t>>& submeshes) {
  std::vector<SubMesh> out(submeshes.size());
  if (!enabled || vertices.empty()) return out;
  const std::vector<uint32_t> rep = Weld(vertices);
  struct Tri {
    uint32_t v[3];
    int sub;
    uint32_t index;  // in its sub-mesh
    Vector3 n;
    int face = -1;
  };
  std::vector<Tri> tris;
  Vector3 lo = vertices[0], hi = lo;
  for (const Vector3& p : vertices) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  const float eps = 1e-5f * (hi - lo).Magnitude() + 1e-6f;
  for (int s = 0; s < static_cast<int>(submeshes.size()); ++s) {
    const auto& t = submeshes[s];
    bool ok = t.size() % 3 == 0;
    for (uint32_t i : t) ok = ok && i < vertices.size();
    if (!ok) continue;
    for (uint32_t k = 0; k + 2 < t.size(); k += 3) {
      uint32_t a = rep[t[k]], b = rep[t[k + 1]], c = rep[t[k + 2]];
      if (a == b || b == c || a == c) continue;  // closed by the weld: nothing to collide with
      Vector3 n = AreaVector(vertices[a], vertices[b], vertices[c]);
      if (n.Magnitude() <= 0) continue;
      tris.push_back({{a, b, c}, s, k / 3, n.Normalized()});
    }
  }
  // Each triangle edge's twin: the one other triangle with that edge, run the other way (an edge
  // with more triangles, or two running the same way, is not joined across).
  constexpr uint32_t kMany = 0xFFFFFFFF;
  struct Side {
    uint64_t edge;  // lower corner above, higher below
    uint32_t half;  // triangle * 3 + edge
    bool up;        // runs from the lower corner to the higher
    bool operator<(const Side& o) const { return edge < o.edge; }
  };
  std::vector<Side> sides;
  sides.reserve(tris.size() * 3);
  for (uint32_t t = 0; t < tris.size(); ++t)
    for (uint32_t e = 0; e < 3; ++e) {
      uint32_t a = tris[t].v[e], b = tris[t].v[(e + 1) % 3];
      sides.push_back({static_cast<uint64_t>(std::min(a, b)) << 32 | std::max(a, b), t * 3 + e, a < b});
    }
  std::sort(sides.begin(), sides.end());
  std::vector<uint32_t> twins(tris.size() * 3, kMany);
  for (size_t k = 0; k < sides.size();) {
    size_t end = k + 1;
    while (end < sides.size() && sides[end].edge == sides[k].edge) ++end;
    if (end - k == 2 && sides[k].up != sides[k + 1].up) {
      twins[sides[k].half] = sides[k + 1].half / 3;
      twins[sides[k + 1].half] = sides[k].half / 3;
    }
    k = end;
  }
  auto twin = [&](uint32_t t, int e) { return twins[t * 3 + static_cast<uint32_t>(e)]; };

  // Flat faces: triangles of one sub-mesh joined across shared edges, all within `eps` of the
  // first one's plane and facing its way.
  struct Face {
    int sub;
    Vector3 n;
    std::vector<uint32_t> tris;
    bool merge = false;
    std::vector<uint32_t> loop;  // its outline, counter-clockwise about n
  };
  std::vector<Face> faces;
  std::vector<uint32_t> queue;
  for (uint32_t seed = 0; seed < tris.size(); ++seed) {
    if (tris[seed].face >= 0) continue;
    const int id = static_cast<int>(faces.size());
    Face f{tris[seed].sub, tris[seed].n, {}, false, {}};
    const float d = Vector3::Dot(f.n, vertices[tris[seed].v[0]]);
    tris[seed].face = id;
    queue.assign(1, seed);
    while (!queue.empty()) {
      uint32_t t = queue.back();
      queue.pop_back();
      f.tris.push_back(t);
      for (int e = 0; e < 3; ++e) {
        uint32_t u = twin(t, e);
        if (u == kMany || tris[u].face >= 0 || tris[u].sub != f.sub) continue;
        const Tri& o = tris[u];
        if (Vector3::Dot(o.n, f.n) <= 0 || Vector3::Cross(o.n, f.n).Magnitude() > kParallel) continue;
        bool inPlane = true;
        for (uint32_t i : o.v) inPlane = inPlane && std::fabs(Vector3::Dot(f.n, vertices[i]) - d) <= eps;
        if (!inPlane) continue;
        tris[u].face = id;
        queue.push_back(u);
      }
    }
    faces.push_back(std::move(f));
  }

  // Outlines: one loop, no vertex on it twice, at most 256 corners (ear clipping is cubic at worst);
  // else the face keeps its triangles.
  std::vector<std::pair<uint32_t, uint32_t>> next;  // outline edges, sorted by their start
  for (Face& f : faces) {
    if (f.tris.size() < 2) continue;
    next.clear();
    for (uint32_t t : f.tris)
      for (int e = 0; e < 3; ++e) {
        uint32_t u = twin(t, e);
        if (u != kMany && tris[u].face == tris[t].face) continue;
        next.emplace_back(tris[t].v[e], tris[t].v[(e + 1) % 3]);
      }
    std::sort(next.begin(), next.end());
    bool ok = !next.empty();
    for (size_t k = 1; k < next.size() && ok; ++k) ok = next[k].first != next[k - 1].first;
    if (!ok) continue;
    const uint32_t start = next[0].first;
    uint32_t at = start;
    do {
      f.loop.push_back(at);
      auto it = std::lower_bound(next.begin(), next.end(), std::make_pair(at, uint32_t{0}));
      if (it == next.end() || it->first != at || f.loop.size() > next.size()) break;
      at = it->second;
    } while (at != start);
    f.merge = at == start && f.loop.size() == next.size() && f.loop.size() >= 3 && f.loop.size() <= 256;
    if (!f.merge) f.loop.clear();
  }

  // A vertex stays when it is a corner of any outline or on a triangle that stays; the rest lie
  // inside a face or on a straight side, and two faces sharing a side leave out the same ones.
  std::vector<std::vector<uint32_t>> made(faces.size());
  std::vector<char> keep(vertices.size());
  for (bool changed = true; changed;) {
    changed = false;
    std::fill(keep.begin(), keep.end(), 0);
    for (const Face& f : faces) {
      if (!f.merge) {
        for (uint32_t t : f.tris)
          for (uint32_t i : tris[t].v) keep[i] = 1;
        continue;
      }
      const size_t n = f.loop.size();
      for (size_t k = 0; k < n; ++k) {
        Vector3 p = vertices[f.loop[(k + n - 1) % n]], v = vertices[f.loop[k]], q = vertices[f.loop[(k + 1) % n]];
        Vector3 a = v - p, b = q - v;
        float la = a.Magnitude(), lb = b.Magnitude();
        bool straight = Vector3::Dot(a, b) > 0 && Vector3::Cross(a, b).Magnitude() <= kParallel * la * lb;
        if (!straight) keep[f.loop[k]] = 1;
      }
    }
    for (size_t id = 0; id < faces.size(); ++id) {
      Face& f = faces[id];
      if (!f.merge) continue;
      std::vector<uint32_t> poly;
      for (uint32_t i : f.loop)
        if (keep[i]) poly.push_back(i);
      made[id].clear();
      double before = 0, after = 0;
      for (uint32_t t : f.tris)
        before += AreaVector(vertices[tris[t].v[0]], vertices[tris[t].v[1]], vertices[tris[t].v[2]]).Magnitude();
      bool ok = poly.size() >= 3 && Triangulate(poly, vertices, Frame(f.n), eps, made[id]);
      for (size_t k = 0; ok && k < made[id].size(); k += 3)
        after += AreaVector(vertices[made[id][k]], vertices[made[id][k + 1]], vertices[made[id][k + 2]]).Magnitude();
      // The same surface, and fewer triangles (else nothing is won).
      if (!ok || std::fabs(after - before) > 1e-4 * before || made[id].size() / 3 >= f.tris.size()) {
        f.merge = false;
        made[id].clear();
        changed = true;
      }
    }
  }

  // Per sub-mesh: merged faces' triangles with the mesh triangles under them, the rest as they are.
  for (int s = 0; s < static_cast<int>(submeshes.size()); ++s) {
    bool any = false;
    for (const Face& f : faces) any = any || (f.sub == s && f.merge);
    if (!any) continue;
    SubMesh& o = out[s];
    for (size_t id = 0; id < faces.size(); ++id) {
      const Face& f = faces[id];
      if (f.sub != s) continue;
      if (!f.merge) {
        for (uint32_t t : f.tris) {
          o.coverStart.push_back(static_cast<uint32_t>(o.covers.size()));
          o.covers.push_back(tris[t].index);
          const auto& src = submeshes[s];
          o.indices.insert(o.indices.end(), {src[3 * tris[t].index], src[3 * tris[t].index + 1], src[3 * tris[t].index + 2]});
        }
        continue;
      }
      const Frame frame(f.n);
      auto flat = [&](const uint32_t* v) {
        Flat r;
        for (int i = 0; i < 3; ++i) frame.At(vertices[v[i]], r.x[i], r.y[i]);
        return r;
      };
      for (size_t k = 0; k < made[id].size(); k += 3) {
        o.coverStart.push_back(static_cast<uint32_t>(o.covers.size()));
        Flat m = flat(&made[id][k]);
        for (uint32_t t : f.tris)
          if (Overlap(m, flat(tris[t].v), eps)) o.covers.push_back(tris[t].index);
        o.indices.insert(o.indices.end(), made[id].begin() + static_cast<std::ptrdiff_t>(k),
                         made[id].begin() + static_cast<std::ptrdiff_t>(k + 3));
      }
    }
    o.coverStart.push_back(static_cast<uint32_t>(o.covers.size()));
    o.merged = true;
  }
  return out;
}

int Locate(const SubMesh& sub, int triangle, const std::vector<Vector3>& vertices,
           const std::vector<uint32_t>& triangles, Vector3 scale, Vector3 point, Vector3& weights) {
  if (triangle < 0 || static_cast<size_t>(triangle) + 1 >= sub.coverStart.size()) return -1;
  int best = -1;
  float bestInside = -1e30f;
  for (uint32_t k = sub.coverStart[triangle]; k < sub.coverStart[triangle + 1]; ++k) {
    const uint32_t t = sub.covers[k];
    if (3 * static_cast<size_t>(t) + 2 >= triangles.size()) continue;
    uint32_t i0 = triangles[3 * t], i1 = triangles[3 * t + 1], i2 = triangles[3 * t + 2];
    if (i0 >= vertices.size() || i1 >= vertices.size() || i2 >= vertices.size()) continue;
    Vector3 w;
    if (!Barycentric(Vector3::Scale(vertices[i0], scale), Vector3::Scale(vertices[i1], scale),
                 Vector3::Scale(vertices[i2], scale), point, w))
      continue;
    float inside = std::min({w.x, w.y, w.z});
    if (inside > bestInside) {
      bestInside = inside;
      best = static_cast<int>(t);
      weights = w;
      if (inside >= 0) break;  // in it (a point on a shared edge is in either)
    }
  }
  return best;
}

void SetEnabled(bool on) { enabled = on; }

}  // namespace eng::FlatFaces
