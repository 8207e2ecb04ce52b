/*
 * Computes mesh bounds, normals and tangents and builds the primitive shapes. The version counter
 * ties these together: recalculating normals or tangents raises it, and the cached bounds are
 * refreshed when it differs from the one they were made for. The shape builders fill submesh 0
 * with triangles whose edge cross product points outwards, the same rule RecalculateNormals uses,
 * and Primitive keeps one shared mesh per name.
 */
#include "platform/render/Mesh.h"

#include <atomic>
#include <cmath>
#include <map>

namespace eng {

void (*Mesh::onGpuRelease)(Mesh*) = nullptr;

namespace {
std::atomic<uint64_t> g_meshSerial{0};
}

// Counting up before use makes 1 the first serial, so 0 is never handed out at the start.
Mesh::Serial::Serial() : value(++g_meshSerial) {}
// Assignment takes a new number instead of the source's, so a mesh whose contents were replaced
// can be told from both its old self and the source.
Mesh::Serial& Mesh::Serial::operator=(const Serial&) {
  value = ++g_meshSerial;
  return *this;
}

Mesh::~Mesh() {
  // Runs while the members are still alive, so the hook can read gpuHandle from the mesh it is
  // given.
  if (gpuHandle && onGpuRelease) onGpuRelease(this);
}

void Mesh::Bounds(Vector3& mn, Vector3& mx) const {
  if (vertices.empty()) {
    mn = mx = {};
    return;
  }
  // Starting from a real vertex keeps the origin out of the box: x values 3 and 5 give 3..5, not
  // 0..5.
  mn = mx = vertices[0];
  for (auto& v : vertices) {
    mn = {std::min(mn.x, v.x), std::min(mn.y, v.y), std::min(mn.z, v.z)};
    mx = {std::max(mx.x, v.x), std::max(mx.y, v.y), std::max(mx.z, v.z)};
  }
}

void Mesh::CachedBounds(Vector3& mn, Vector3& mx) const {
  // At version 0 the box is recomputed on every call. After that, code that moves vertices must
  // raise version, or the old box is returned.
  if (boundsVersion_ != version || version == 0) {
    Bounds(boundsMin_, boundsMax_);
    boundsVersion_ = version;
  }
  mn = boundsMin_;
  mx = boundsMax_;
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3{});
  for (auto& sm : submeshes)
    for (size_t i = 0; i + 2 < sm.size(); i += 3) {
      Vector3 a = vertices[sm[i]], b = vertices[sm[i + 1]], c = vertices[sm[i + 2]];
      // Left unnormalised on purpose: its length is twice the triangle's area, so larger triangles
      // weigh more in the shared vertex normal. Vertices at one position but with separate indices
      // are not merged, which keeps hard edges.
      Vector3 n = Vector3::Cross(b - a, c - a);
      for (int k = 0; k < 3; ++k) normals[sm[i + k]] += n;
    }
  for (auto& n : normals) n = n.Normalized();
  ++version;
}

void Mesh::RecalculateTangents() {
  // ComputeTangents never reads the mesh's tangents, so writing into them while it runs is fine.
  ComputeTangents(*this, tangents);
  ++version;
}

void Mesh::ComputeTangents(const Mesh& m, std::vector<Vector4>& out) {
  const auto& vertices = m.vertices;
  const auto& normals = m.normals;
  const auto& uv = m.uv;
  const auto& submeshes = m.submeshes;
  const size_t n = vertices.size();
  std::vector<Vector3> tan(n), bit(n);
  // Without a full set of texture coordinates the sums stay zero and each vertex takes the
  // perpendicular fallback below.
  if (uv.size() >= n)
    for (auto& sm : submeshes)
      for (size_t i = 0; i + 2 < sm.size(); i += 3) {
        uint32_t a = sm[i], b = sm[i + 1], c = sm[i + 2];
        if (a >= n || b >= n || c >= n) continue;
        Vector3 e1 = vertices[b] - vertices[a], e2 = vertices[c] - vertices[a];
        float du1 = uv[b].x - uv[a].x, dv1 = uv[b].y - uv[a].y;
        float du2 = uv[c].x - uv[a].x, dv2 = uv[c].y - uv[a].y;
        float det = du1 * dv2 - du2 * dv1;
        // A triangle with almost no area in texture space has no direction for u or v, and
        // dividing by its determinant would blow up the sums.
        if (std::fabs(det) < 1e-12f) continue;
        float r = 1.0f / det;
        // Solves the two edges for the directions in which u and v grow. With e1 = (1,0,0), e2 =
        // (0,1,0) and uv steps (1,0) and (0,1), det is 1, t is e1 and bt is e2.
        Vector3 t = (e1 * dv2 - e2 * dv1) * r;
        Vector3 bt = (e2 * du1 - e1 * du2) * r;
        for (uint32_t k : {a, b, c}) {
          tan[k] += t;
          bit[k] += bt;
        }
      }
  out.assign(n, Vector4{1, 0, 0, 1});
  for (size_t i = 0; i < n; ++i) {
    Vector3 nn = i < normals.size() ? normals[i] : Vector3{0, 1, 0};
    // Gram-Schmidt against the normal; a vertex without a usable direction gets any perpendicular.
    Vector3 t = tan[i] - nn * Vector3::Dot(nn, tan[i]);
    if (t.SqrMagnitude() < 1e-16f) {
      // Picks an axis that is not nearly parallel to the normal, so the projection cannot vanish:
      // a normal of (1,0,0) uses the y axis.
      Vector3 any = std::fabs(nn.x) < 0.9f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
      t = any - nn * Vector3::Dot(nn, any);
    }
    t = t.Normalized();
    // w records handedness: -1 where the texture is mirrored, so the bitangent can be rebuilt as
    // cross(normal, tangent) * w. A zero bitangent sum gives +1.
    float w = Vector3::Dot(Vector3::Cross(nn, t), bit[i]) < 0 ? -1.0f : 1.0f;
    out[i] = {t.x, t.y, t.z, w};
  }
}

namespace {

// Adds a quad with corners a (uv 0,0), b (1,0), c (1,1), d (0,1), wound to face `n`.
void Quad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
  // Taken before the insert, so it is the index of corner a.
  uint32_t base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.insert(m.vertices.end(), {a, b, c, d});
  m.normals.insert(m.normals.end(), {n, n, n, n});
  m.uv.insert(m.uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  auto& t = m.submeshes[0];
  // Counter-clockwise seen from the side `n` points to.
  Vector3 cross = Vector3::Cross(b - a, c - a);
  // The front cube face has cross (0,0,1) and n (0,0,1), so its order stays; QuadMesh has the same
  // cross but n (0,0,-1), so its order is swapped.
  if (Vector3::Dot(cross, n) >= 0)
    t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  else
    t.insert(t.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

// Faces share no vertices, giving 24 in total, because a corner needs a different normal and uv on
// each of its three faces.
std::shared_ptr<Mesh> Cube() {
  auto m = std::make_shared<Mesh>();
  m->submeshes.resize(1);
  float h = 0.5f;
  Quad(*m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
  Quad(*m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
  Quad(*m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
  Quad(*m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
  Quad(*m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
  Quad(*m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
  return m;
}

std::shared_ptr<Mesh> Plane() {
  auto m = std::make_shared<Mesh>();
  m->submeshes.resize(1);
  const int n = 10;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      m->vertices.push_back({-5.0f + x, 0, -5.0f + z});
      m->normals.push_back({0, 1, 0});
      m->uv.push_back({x / float(n), z / float(n)});
    }
  auto& t = m->submeshes[0];
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      uint32_t i = z * (n + 1) + x;
      // Rows hold 11 vertices, so the cell x = 2, z = 1 has i = 13 and gives triangles 13, 24, 14
      // and 14, 24, 25, both facing up.
      t.insert(t.end(), {i, i + n + 1, i + 1, i + 1, i + n + 1, i + n + 2});
    }
  return m;
}

std::shared_ptr<Mesh> QuadMesh() {
  auto m = std::make_shared<Mesh>();
  m->submeshes.resize(1);
  Quad(*m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
  return m;
}

std::shared_ptr<Mesh> Cylinder(float halfHeight, bool capsule) {
  auto m = std::make_shared<Mesh>();
  m->submeshes.resize(1);
  const int seg = 24;
  const float r = 0.5f;
  auto& t = m->submeshes[0];
  // halfHeight includes the round ends: a capsule of 1 has a straight part from -0.5 to 0.5 and
  // still ends at 1.
  float body = capsule ? halfHeight - r : halfHeight;
  // The last column repeats the first position with u = 1; sharing vertices there would squeeze
  // the whole texture backwards into one segment.
  for (int i = 0; i <= seg; ++i) {
    float a = 2 * Mathf::PI * i / seg;
    Vector3 n{std::cos(a), 0, std::sin(a)};
    m->vertices.push_back({n.x * r, -body, n.z * r});
    m->vertices.push_back({n.x * r, body, n.z * r});
    m->normals.push_back(n);
    m->normals.push_back(n);
    m->uv.push_back({i / float(seg), 0});
    m->uv.push_back({i / float(seg), 1});
  }
  for (uint32_t i = 0; i < seg; ++i) {
    // Columns are stored in pairs, bottom at even and top at odd indices.
    uint32_t a = i * 2;
    t.insert(t.end(), {a, a + 1, a + 2, a + 2, a + 1, a + 3});
  }
  if (!capsule) {
    for (int side = 0; side < 2; ++side) {
      float y = side ? body : -body;
      Vector3 n{0, side ? 1.0f : -1.0f, 0};
      // The caps get their own centre and rim vertices, since their normals point along y while
      // the side's point outwards. The rim starts at c + 1.
      uint32_t c = static_cast<uint32_t>(m->vertices.size());
      m->vertices.push_back({0, y, 0});
      m->normals.push_back(n);
      m->uv.push_back({0.5f, 0.5f});
      for (int i = 0; i <= seg; ++i) {
        float a = 2 * Mathf::PI * i / seg;
        m->vertices.push_back({std::cos(a) * r, y, std::sin(a) * r});
        m->normals.push_back(n);
        m->uv.push_back({0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f});
      }
      for (uint32_t i = 0; i < seg; ++i) {
        if (side)
          t.insert(t.end(), {c, c + 2 + i, c + 1 + i});
        else
          t.insert(t.end(), {c, c + 1 + i, c + 2 + i});
      }
    }
    return m;
  }
  // Capsule: two hemispheres.
  const int rings = 8;
  for (int side = 0; side < 2; ++side) {
    float sign = side ? 1.0f : -1.0f;
    uint32_t base = static_cast<uint32_t>(m->vertices.size());
    for (int ring = 0; ring <= rings; ++ring) {
      // Ring 0 lies on the end of the straight part and ring 8 is the pole.
      float phi = (Mathf::PI / 2) * ring / rings;
      for (int i = 0; i <= seg; ++i) {
        float a = 2 * Mathf::PI * i / seg;
        Vector3 n{std::cos(a) * std::cos(phi), sign * std::sin(phi), std::sin(a) * std::cos(phi)};
        m->vertices.push_back({n.x * r, sign * body + n.y * r, n.z * r});
        m->normals.push_back(n);
        m->uv.push_back({i / float(seg), 0.5f + n.y * 0.5f});
      }
    }
    for (int ring = 0; ring < rings; ++ring)
      for (int i = 0; i < seg; ++i) {
        uint32_t a = base + ring * (seg + 1) + i, b = a + seg + 1;
        // The lower half mirrors the upper in y, which turns the winding round, so the two sides
        // need opposite index orders.
        if (side)
          t.insert(t.end(), {a, b, a + 1, a + 1, b, b + 1});
        else
          t.insert(t.end(), {a, a + 1, b, a + 1, b + 1, b});
      }
  }
  return m;
}

std::shared_ptr<Mesh> Sphere() {
  auto m = std::make_shared<Mesh>();
  m->submeshes.resize(1);
  const int seg = 24, rings = 16;
  for (int ring = 0; ring <= rings; ++ring) {
    // Runs from the top pole (0) to the bottom pole (PI), so v falls from 1 to 0. Pole rings keep
    // all 25 vertices so that each has its own u.
    float phi = Mathf::PI * ring / rings;
    for (int i = 0; i <= seg; ++i) {
      float a = 2 * Mathf::PI * i / seg;
      Vector3 n{std::sin(phi) * std::cos(a), std::cos(phi), std::sin(phi) * std::sin(a)};
      m->vertices.push_back(n * 0.5f);
      m->normals.push_back(n);
      m->uv.push_back({i / float(seg), 1 - ring / float(rings)});
    }
  }
  auto& t = m->submeshes[0];
  for (int ring = 0; ring < rings; ++ring)
    for (int i = 0; i < seg; ++i) {
      uint32_t a = ring * (seg + 1) + i, b = a + seg + 1;
      t.insert(t.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
  return m;
}

}  // namespace

std::shared_ptr<Mesh> Mesh::Primitive(const std::string& name) {
  static std::map<std::string, std::shared_ptr<Mesh>>& cache = *new std::map<std::string, std::shared_ptr<Mesh>>();  // never destroyed: see Engine::Shutdown
  auto it = cache.find(name);
  // Callers share the cached mesh, so editing it changes that primitive everywhere; an unknown
  // name returns nullptr and leaves no entry.
  if (it != cache.end()) return it->second;
  std::shared_ptr<Mesh> m;
  if (name == "Cube") m = Cube();
  else if (name == "Plane") m = Plane();
  else if (name == "Quad") m = QuadMesh();
  else if (name == "Cylinder") m = Cylinder(1.0f, false);
  else if (name == "Capsule") m = Cylinder(1.0f, true);
  else if (name == "Sphere") m = Sphere();
  else return nullptr;
  m->name = name;
  cache[name] = m;
  return m;
}

}  // namespace eng
