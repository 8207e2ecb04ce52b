#include "platform/render/FrameBuilder.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/InsertionSort.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/Font.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/TextMesh.h"

namespace eng {

namespace {

// Transpose of the inverse of the upper 3x3 (cofactors over the determinant), column-major.
bool NormalMatrix(const Matrix4x4& m, float out[9]) {
  auto a = [&](int r, int c) { return m.m[c * 4 + r]; };
  float c00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
  float c01 = -(a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0));
  float c02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
  float c10 = -(a(0, 1) * a(2, 2) - a(0, 2) * a(2, 1));
  float c11 = a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0);
  float c12 = -(a(0, 0) * a(2, 1) - a(0, 1) * a(2, 0));
  float c20 = a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1);
  float c21 = -(a(0, 0) * a(1, 2) - a(0, 2) * a(1, 0));
  float c22 = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
  float det = a(0, 0) * c00 + a(0, 1) * c01 + a(0, 2) * c02;
  float k = std::fabs(det) > 1e-12f ? 1.0f / det : 0.0f;
  // Entry (r, c) of the result is cofactor (r, c) / det; stored column by column.
  const float cof[3][3] = {{c00, c01, c02}, {c10, c11, c12}, {c20, c21, c22}};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = cof[r][c] * k;
  return det < 0;
}

void WorldBounds(const Matrix4x4& m, Vector3 mn, Vector3 mx, Vector3& wmin, Vector3& wmax) {
  Vector3 c = m.MultiplyPoint3x4((mn + mx) * 0.5f);
  Vector3 e = (mx - mn) * 0.5f;
  // Extent of a transformed box: sum of the absolute axis columns scaled by the half sizes.
  Vector3 w{std::fabs(m.m[0]) * e.x + std::fabs(m.m[4]) * e.y + std::fabs(m.m[8]) * e.z,
            std::fabs(m.m[1]) * e.x + std::fabs(m.m[5]) * e.y + std::fabs(m.m[9]) * e.z,
            std::fabs(m.m[2]) * e.x + std::fabs(m.m[6]) * e.y + std::fabs(m.m[10]) * e.z};
  wmin = c - w;
  wmax = c + w;
}

// Opaque, axis-aligned boxes of at least a metre both ways that a camera draws: the walls, floors
// and ceilings rooms are built of. Smaller ones close no room and would only make the grid finer.
bool IsWall(const FrameObject& o, uint32_t mask) {
  static const Mesh* cube = Mesh::Primitive("Cube").get();
  if (o.mesh != cube || !(mask & o.layerBit) || o.renderer->shadowCastingMode == ShadowCastingMode::ShadowsOnly)
    return false;
  for (int c = 0; c < 3; ++c) {  // each axis of the mesh along one world axis: its bounds are the box
    const float* col = o.model.m + c * 4;
    const float big = std::max({std::fabs(col[0]), std::fabs(col[1]), std::fabs(col[2])});
    int along = 0;
    for (int r = 0; r < 3; ++r) along += std::fabs(col[r]) > big * 1e-4f;
    if (along != 1) return false;
  }
  Vector3 e = o.wmax - o.wmin;
  float lo = std::min({e.x, e.y, e.z}), hi = std::max({e.x, e.y, e.z});
  if (e.x + e.y + e.z - lo - hi < 1.0f) return false;
  for (int s = 0; s < o.mesh->subMeshCount(); ++s)
    if (o.renderer->MaterialFor(s)->renderMode != MaterialRenderMode::Opaque) return false;
  return true;
}

// The inside of the room around the camera, when walls close it all round (no gap to look
// out of): what lies outside cannot be seen, so the shadow map need not cover it. The walls'
// faces cut space into a grid of boxes; a flood from the camera's box through the free ones
// either reaches the grid's open border (not closed) or stays in. Kept while the walls stay.
class RoomFinder {
 public:
  bool Find(const FrameData& frame, uint32_t mask, Vector3 eye, float reach, Vector3& mn, Vector3& mx) {
    walls_.clear();
    for (const FrameObject& o : frame.objects) {
      if (!IsWall(o, mask)) continue;
      const Vector3 d{std::max({o.wmin.x - eye.x, 0.0f, eye.x - o.wmax.x}),
                      std::max({o.wmin.y - eye.y, 0.0f, eye.y - o.wmax.y}),
                      std::max({o.wmin.z - eye.z, 0.0f, eye.z - o.wmax.z})};
      // Grown by a millimetre: walls that meet in the scene data meet here too, whatever the
      // last bit of their floats says.
      const Vector3 e{kSeal, kSeal, kSeal};
      if (d.SqrMagnitude() <= reach * reach) walls_.push_back({o.wmin - e, o.wmax + e});
    }
    if (walls_.size() < 6 || walls_.size() > kMaxWalls) return false;
    if (walls_ != grid_) Rebuild();
    if (!built_) return false;
    const int cell = Cell(eye);
    if (cell < 0) return false;
    if (!reached_[cell]) Flood(cell);
    if (!closed_) return false;
    mn = roomMin_, mx = roomMax_;
    return true;
  }

 private:
  static constexpr float kSeal = 1e-3f;
  static constexpr size_t kMaxWalls = 48;
  static constexpr size_t kMaxCells = 1 << 17;
  using Box = std::pair<Vector3, Vector3>;
  std::vector<Box> walls_, grid_;
  std::vector<float> at_[3];      // each axis's face positions, sorted
  std::vector<uint8_t> solid_, reached_;
  std::vector<int> todo_;
  int n_[3] = {0, 0, 0};          // cells per axis: one more than the faces (two open ends)
  bool built_ = false, closed_ = false;
  Vector3 roomMin_, roomMax_;

  static float Axis(Vector3 v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }
  int Index(int i, int j, int k) const { return (k * n_[1] + j) * n_[0] + i; }
  // Cell i of an axis lies between faces i - 1 and i; 0 and the last are open to the outside.
  int Cell(Vector3 p) const {
    int c[3];
    for (int a = 0; a < 3; ++a)
      c[a] = static_cast<int>(std::upper_bound(at_[a].begin(), at_[a].end(), Axis(p, a)) - at_[a].begin());
    const int i = Index(c[0], c[1], c[2]);
    return solid_[i] ? -1 : i;  // inside a wall: no room to speak of
  }

  void Rebuild() {
    grid_ = walls_;
    built_ = false;
    size_t cells = 1;
    for (int a = 0; a < 3; ++a) {
      at_[a].clear();
      for (const Box& b : grid_) at_[a].push_back(Axis(b.first, a)), at_[a].push_back(Axis(b.second, a));
      std::sort(at_[a].begin(), at_[a].end());
      at_[a].erase(std::unique(at_[a].begin(), at_[a].end()), at_[a].end());
      n_[a] = static_cast<int>(at_[a].size()) + 1;
      cells *= n_[a];
    }
    if (cells > kMaxCells) return;
    solid_.assign(cells, 0);
    reached_.assign(cells, 0);
    for (const Box& b : grid_) {
      int lo[3], hi[3];
      for (int a = 0; a < 3; ++a) {
        lo[a] = static_cast<int>(std::lower_bound(at_[a].begin(), at_[a].end(), Axis(b.first, a)) - at_[a].begin()) + 1;
        hi[a] = static_cast<int>(std::lower_bound(at_[a].begin(), at_[a].end(), Axis(b.second, a)) - at_[a].begin());
      }
      for (int k = lo[2]; k <= hi[2]; ++k)
        for (int j = lo[1]; j <= hi[1]; ++j)
          for (int i = lo[0]; i <= hi[0]; ++i) solid_[Index(i, j, k)] = 1;
    }
    built_ = true;
  }

  void Flood(int start) {
    std::fill(reached_.begin(), reached_.end(), 0);
    closed_ = true;
    int lo[3] = {n_[0], n_[1], n_[2]}, hi[3] = {-1, -1, -1};
    todo_.clear();
    todo_.push_back(start);
    reached_[start] = 1;
    while (!todo_.empty()) {
      const int c = todo_.back();
      todo_.pop_back();
      const int ijk[3] = {c % n_[0], (c / n_[0]) % n_[1], c / (n_[0] * n_[1])};
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], ijk[a]), hi[a] = std::max(hi[a], ijk[a]);
        if (ijk[a] == 0 || ijk[a] == n_[a] - 1) closed_ = false;
      }
      const int step[3] = {1, n_[0], n_[0] * n_[1]};
      for (int a = 0; a < 3; ++a)
        for (int d = -1; d <= 1; d += 2) {
          const int v = ijk[a] + d;
          if (v < 0 || v >= n_[a]) continue;
          const int nb = c + d * step[a];
          if (solid_[nb] || reached_[nb]) continue;
          reached_[nb] = 1;
          todo_.push_back(nb);
        }
    }
    if (!closed_) return;
    roomMin_ = {at_[0][lo[0] - 1], at_[1][lo[1] - 1], at_[2][lo[2] - 1]};
    roomMax_ = {at_[0][hi[0]], at_[1][hi[1]], at_[2][hi[2]]};
  }
};

// The part of a box (light space, `o` its corners' frame) nearest the light over the map's
// square x0..x1, y0..y1: the least z of the box cut by that square's prism. A slab that reaches
// far beyond the square (a ground under a house) comes close to the light only outside it.
// The least of a linear function over two convex solids' common part lies at a corner of it:
// a corner of the box inside the prism, where an edge of the prism enters the box, or where an
// edge of the box crosses a side of the prism.
float NearestOver(const Vector3 corner[8], float x0, float x1, float y0, float y1, float fallback) {
  float best = 1e30f;
  auto in = [&](Vector3 p, float e) { return p.x >= x0 - e && p.x <= x1 + e && p.y >= y0 - e && p.y <= y1 + e; };
  for (int i = 0; i < 8; ++i)
    if (in(corner[i], 0)) best = std::min(best, corner[i].z);
  static const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                   {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  const float sx[2] = {x0, x1}, sy[2] = {y0, y1};
  for (const auto& e : edges) {
    const Vector3 p = corner[e[0]], q = corner[e[1]];
    for (int a = 0; a < 2; ++a)
      for (float v : a == 0 ? sx : sy) {
        const float pa = a == 0 ? p.x : p.y, qa = a == 0 ? q.x : q.y;
        if ((pa - v) * (qa - v) > 0 || pa == qa) continue;
        const float t = (v - pa) / (qa - pa);
        const Vector3 h = p + (q - p) * t;
        if (in(h, 1e-4f)) best = std::min(best, h.z);
      }
  }
  // The prism's four edges: the box is a parallelepiped, its faces the planes of three axes.
  // Where such a line meets it, the box's own edges or corners bound the part nearest the
  // light unless the line enters through a face; that entry is found by clipping the line
  // against the three pairs of faces.
  const Vector3 o = corner[0], ax[3] = {corner[1] - o, corner[2] - o, corner[4] - o};
  for (float x : sx)
    for (float y : sy) {
      float tmin = -1e30f, tmax = 1e30f;
      bool hit = true;
      for (int a = 0; a < 3 && hit; ++a) {
        // Face pair a: the box's coordinate along a (the others fixed by the cross product).
        const Vector3 n = Vector3::Cross(ax[(a + 1) % 3], ax[(a + 2) % 3]);
        const float lo = Vector3::Dot(n, o), hi = Vector3::Dot(n, o + ax[a]);
        const float base = n.x * x + n.y * y, slope = n.z;  // the line is (x, y, t)
        const float a0 = std::min(lo, hi), a1 = std::max(lo, hi);
        if (std::fabs(slope) < 1e-12f) {
          if (base < a0 || base > a1) hit = false;
          continue;
        }
        float t0 = (a0 - base) / slope, t1 = (a1 - base) / slope;
        if (t0 > t1) std::swap(t0, t1);
        tmin = std::max(tmin, t0), tmax = std::min(tmax, t1);
        if (tmin > tmax) hit = false;
      }
      if (hit && tmin > -1e29f) best = std::min(best, tmin);
    }
  return best < 1e29f ? best : fallback;
}

// The sun's shadow volume for the shadowed part of `cam`'s view, and the casters in it.
//
// The volume is fitted so that it stays the same while the camera turns or moves a little: the
// shadowed part of the view is the ball of the shadow distance around the camera (the same
// whichever way it looks), its square in light space sits on a grid of an eighth of that
// distance and is grown by half a step so it holds the ball wherever the camera is in its cell.
// It is then shrunk to what the camera can show a shadow on: the surfaces it draws that take
// shadows, and of those only the inside of a closed room around it. Casters between the light
// and that reach into it. While the volume stays, the back-end may keep the map (see
// FrameBuilder::Build).
void BuildShadow(const FrameData& frame, const Camera& cam, const RenderQuality& q, ShadowView& s) {
  s.on = false;
  s.version = 0;
  s.updates = 0;
  s.casters.clear();
  s.dirtyCasters.clear();
  Light* sun = Light::Sun();
  if (!q.shadows || !sun || sun->shadows == LightShadows::None || sun->shadowStrength <= 0) return;
  Vector3 dir = sun->direction().Normalized();
  if (dir.SqrMagnitude() < 0.5f) return;
  Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
  Quaternion lq = Quaternion::LookRotation(dir, up);
  Quaternion inv = lq.Inverse();
  s.resolution = std::max(16, q.shadowResolution);
  s.soft = q.softShadows && sun->shadows == LightShadows::Soft;

  const float reach = std::max(0.01f, std::min(cam.farClipPlane, q.shadowDistance));
  const Vector3 eyeWorld = cam.transform() ? cam.transform()->position() : Vector3{};
  const uint32_t mask = static_cast<uint32_t>(static_cast<int>(cam.cullingMask));
  thread_local RoomFinder rooms;
  Vector3 roomMin, roomMax;
  const bool inRoom = rooms.Find(frame, mask, eyeWorld, reach, roomMin, roomMax);

  // Every object's bounds in light space, worked out once and used for the receivers' bounds
  // and the casters alike.
  thread_local std::vector<std::pair<Vector3, Vector3>> boxes;
  boxes.resize(frame.objects.size());
  const Matrix4x4 rot = Matrix4x4::TRS({}, inv, {1, 1, 1});
  Vector3 smin{1e30f, 1e30f, 1e30f}, smax{-1e30f, -1e30f, -1e30f};
  for (size_t i = 0; i < frame.objects.size(); ++i) {
    const FrameObject& o = frame.objects[i];
    WorldBounds(rot, o.wmin, o.wmax, boxes[i].first, boxes[i].second);
    if (!o.receiveShadows || !(mask & o.layerBit) || o.renderer->shadowCastingMode == ShadowCastingMode::ShadowsOnly)
      continue;
    Vector3 a = boxes[i].first, b = boxes[i].second;
    if (inRoom) {  // only what lies inside shows; a wall shows its inner face
      const float e = 2e-3f;
      const Vector3 mn{std::max(o.wmin.x, roomMin.x - e), std::max(o.wmin.y, roomMin.y - e),
                       std::max(o.wmin.z, roomMin.z - e)};
      const Vector3 mx{std::min(o.wmax.x, roomMax.x + e), std::min(o.wmax.y, roomMax.y + e),
                       std::min(o.wmax.z, roomMax.z + e)};
      if (mn.x > mx.x || mn.y > mx.y || mn.z > mx.z) continue;
      WorldBounds(rot, mn, mx, a, b);
    }
    smin = {std::min(smin.x, a.x), std::min(smin.y, a.y), std::min(smin.z, a.z)};
    smax = {std::max(smax.x, b.x), std::max(smax.y, b.y), std::max(smax.z, b.z)};
  }

  const float half = reach * 1.0625f + 2 * reach / s.resolution;
  const float texel = 2 * half / s.resolution;
  const float step = std::max(1.0f, std::floor(reach / 8 / texel)) * texel;  // whole texels
  Vector3 eye = inv * eyeWorld;
  Vector3 c{std::round(eye.x / step) * step, std::round(eye.y / step) * step, std::round(eye.z / step) * step};
  float x0 = c.x - half, x1 = c.x + half, y0 = c.y - half, y1 = c.y + half;
  float zmin = c.z - half, zmax = c.z + half;
  const float grid = 1.0f / 8;  // bounds on a coarse grid: small moves of props change nothing
  // Rooms are much smaller than the shadowed part of the view: when what can take a shadow
  // fits in less, the map covers just that (and, not moving with the camera, does not shimmer).
  if (smin.x < smax.x && smin.y < smax.y) {
    x0 = std::max(x0, std::floor(smin.x / grid) * grid);
    x1 = std::min(x1, std::ceil(smax.x / grid) * grid);
    y0 = std::max(y0, std::floor(smin.y / grid) * grid);
    y1 = std::min(y1, std::ceil(smax.y / grid) * grid);
    if (x1 - x0 < grid || y1 - y0 < grid) return;  // nothing drawn lies in the shadowed view
    zmax = std::min(zmax, std::ceil((smax.z + 0.5f) / grid) * grid);
    zmin = std::max(zmin, std::floor((smin.z - 0.5f) / grid) * grid);
  }
  // Casters between the light and the receivers still throw shadows onto them: the volume
  // starts at the nearest one over the map's square.
  float nearest = zmin;
  for (size_t i = 0; i < frame.objects.size(); ++i) {
    const FrameObject& o = frame.objects[i];
    if (!o.castsShadows) continue;
    const Vector3 &a = boxes[i].first, &b = boxes[i].second;
    if (b.x < x0 || a.x > x1 || b.y < y0 || a.y > y1 || a.z - 0.5f >= nearest) continue;
    Vector3 corner[8];
    for (int k = 0; k < 8; ++k)
      corner[k] = rot.MultiplyPoint3x4({k & 1 ? o.wmax.x : o.wmin.x, k & 2 ? o.wmax.y : o.wmin.y,
                                        k & 4 ? o.wmax.z : o.wmin.z});
    nearest = std::min(nearest, NearestOver(corner, x0, x1, y0, y1, nearest) - 0.5f);
  }
  zmin = std::max(std::floor(nearest / grid) * grid, c.z - half - 200.0f);
  if (zmax - zmin < 1e-3f) return;
  Matrix4x4 view = Matrix4x4::TRS({}, lq, {1, 1, -1}).Inverse();
  Matrix4x4 proj = Matrix4x4::Ortho(x0, x1, y0, y1, zmin, zmax);
  s.lightViewProj = proj * view;
  for (uint32_t i = 0; i < frame.objects.size(); ++i) {
    if (!frame.objects[i].castsShadows) continue;
    const Vector3 &a = boxes[i].first, &b = boxes[i].second;
    if (b.x < x0 || a.x > x1 || b.y < y0 || a.y > y1 || b.z < zmin || a.z > zmax) continue;
    s.casters.push_back(i);
  }
  // The light's bias is in world units along its direction; the map's depth spans zmax - zmin.
  s.bias = std::max(0.0f, sun->shadowBias) / std::max(1e-3f, zmax - zmin);
  s.depthRange = zmax - zmin;
  s.strength = Mathf::Clamp01(sun->shadowStrength);
  s.on = true;
}

}  // namespace

namespace {
FrameBuilder::UiBuilder& UiLists() {
  static FrameBuilder::UiBuilder build = nullptr;
  return build;
}
}  // namespace

void FrameBuilder::SetUiBuilder(UiBuilder build) { UiLists() = build; }

namespace {
// Shared by every builder, so that no two maps made from different contents share a number.
std::atomic<uint64_t> g_shadowVersion{0};
}  // namespace

void FrameData::Clear() {
  objects.clear();
  cameras.clear();
  anyScreenCamera = false;
  haveSun = false;
  worldText.Clear();
  worldCanvases.Clear();
  screenUi.Clear();
}

bool FrameBuilder::InFrustum(const Matrix4x4& vp, Vector3 mn, Vector3 mx) {
  int out[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    Vector3 p{i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z};
    const float* m = vp.m;
    float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    out[0] += x < -w;
    out[1] += x > w;
    out[2] += y < -w;
    out[3] += y > w;
    out[4] += z < -w;
    out[5] += z > w;
  }
  for (int k : out)
    if (k == 8) return false;
  return true;
}

void FrameBuilder::GatherObjects(std::vector<FrameObject>& out) {
  out.clear();
  for (MeshRenderer* r : MeshRenderer::all()) {
    if (!r->isActiveAndEnabled()) continue;
    auto* f = r->GetComponent<MeshFilter>();
    if (!f || !f->mesh) continue;
    Mesh* mesh = f->mesh.get();
    if (mesh->vertices.empty() || mesh->submeshes.empty()) continue;  // nothing a back-end can draw
    FrameObject o;
    o.renderer = r;
    o.mesh = mesh;
    o.model = r->transform()->localToWorldMatrix();
    o.flipped = NormalMatrix(o.model, o.normalMat);
    Vector3 mn, mx;
    mesh->CachedBounds(mn, mx);
    WorldBounds(o.model, mn, mx, o.wmin, o.wmax);
    int layer = r->gameObject()->layer;
    o.layerBit = layer >= 0 && layer < 32 ? 1u << layer : 0u;
    o.castsShadows = r->castsShadows();
    o.receiveShadows = r->receiveShadows;
    out.push_back(o);
  }
}

namespace {
// The view's point lights whose range reaches into the box: a light gives nothing past its
// range, so a surface need not work out the others for every pixel.
uint8_t PointLightsReaching(const CameraView& v, Vector3 mn, Vector3 mx) {
  uint8_t bits = 0;
  for (int i = 0; i < v.pointCount; ++i) {
    const Vector3 p = v.points[i].position;
    const Vector3 d{std::max({mn.x - p.x, 0.0f, p.x - mx.x}), std::max({mn.y - p.y, 0.0f, p.y - mx.y}),
                    std::max({mn.z - p.z, 0.0f, p.z - mx.z})};
    if (d.SqrMagnitude() < v.points[i].range * v.points[i].range) bits |= static_cast<uint8_t>(1u << i);
  }
  return bits;
}
}  // namespace

void FrameBuilder::BuildView(const FrameData& frame, Camera& cam, const RenderQuality& q, CameraView& v) {
  v.camera = &cam;
  v.target = dynamic_cast<RenderTexture*>(cam.targetTexture);
  v.pixelRect = cam.pixelRect();
  v.clearFlags = cam.clearFlags;
  v.backgroundColor = cam.backgroundColor;
  v.view = cam.worldToCameraMatrix();
  v.proj = cam.projectionMatrix();
  v.viewProj = v.proj * v.view;
  v.position = cam.transform() ? cam.transform()->position() : Vector3{};
  BuildShadow(frame, cam, q, v.shadow);

  // The four nearest point lights that give light.
  thread_local std::vector<Light*> points;
  points.clear();
  for (Light* l : Light::all())
    if (l->type == LightType::Point && l->intensity > 0 && l->range > 0) points.push_back(l);
  const Vector3 camPos = v.position;
  std::sort(points.begin(), points.end(), [&](Light* a, Light* b) {
    return Vector3::Distance(a->transform()->position(), camPos) < Vector3::Distance(b->transform()->position(), camPos);
  });
  v.pointCount = std::min<int>(4, static_cast<int>(points.size()));
  for (int i = 0; i < v.pointCount; ++i) {
    Color c = points[i]->color;
    float k = points[i]->intensity;
    v.points[i] = {points[i]->transform()->position(), points[i]->range, Color(c.r * k, c.g * k, c.b * k, c.a)};
  }

  v.opaque.clear();
  v.transparent.clear();
  const uint32_t mask = static_cast<uint32_t>(static_cast<int>(cam.cullingMask));
  for (uint32_t i = 0; i < frame.objects.size(); ++i) {
    const FrameObject& o = frame.objects[i];
    if (!(mask & o.layerBit)) continue;
    if (o.renderer->shadowCastingMode == ShadowCastingMode::ShadowsOnly) continue;
    if (!InFrustum(v.viewProj, o.wmin, o.wmax)) continue;
    const Vector3 c = v.position;
    const float centre = (((o.wmin + o.wmax) * 0.5f) - c).SqrMagnitude();
    // Opaque surfaces go by their farthest corner: a floor or wall around the camera has a near
    // centre but lies behind what stands in the room, and drawn first it would be shaded in full
    // and then painted over (half again as many shaded pixels in the job scenes).
    const float farthest = o.FarthestCorner(c).SqrMagnitude();
    const uint8_t lights = PointLightsReaching(v, o.wmin, o.wmax);
    for (int s = 0; s < o.mesh->subMeshCount(); ++s) {
      Material* mat = o.renderer->MaterialFor(s);
      if (mat->renderMode == MaterialRenderMode::Transparent) v.transparent.push_back({i, s, mat, centre, lights});
      else v.opaque.push_back({i, s, mat, farthest, lights});
    }
  }
  // Near to far: software rasterisers reject hidden pixels before shading them, and fill
  // costs far more than state changes there.
  std::sort(v.opaque.begin(), v.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.sortKey != b.sortKey) return a.sortKey < b.sortKey;
    return a.material < b.material;
  });
  std::sort(v.transparent.begin(), v.transparent.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.sortKey > b.sortKey; });

  // Outlined objects: every drawn mesh under an enabled outline (shadow-only ones too).
  v.outlines.clear();
  for (const Outline* ol : Outline::all()) {
    if (!ol->isActiveAndEnabled() || ol->outlineWidth <= 0 || ol->outlineColor.a <= 0) continue;
    const GameObject* root = ol->gameObject();
    for (uint32_t i = 0; i < frame.objects.size(); ++i) {
      const FrameObject& o = frame.objects[i];
      if (!(mask & o.layerBit)) continue;
      const GameObject* g = o.renderer->gameObject();
      while (g && g != root) g = g->parentObject();
      if (g && InFrustum(v.viewProj, o.wmin, o.wmax)) v.outlines.push_back({i, ol});
    }
  }
}

void FrameBuilder::BuildWorldText(UiDrawList& out) {
  out.Clear();
  for (TextMesh* t : TextMesh::all()) {
    if (!t->isActiveAndEnabled() || t->text.empty() || t->color.a <= 0.001f) continue;
    Font* font = t->font ? t->font.get() : Font::Default().get();
    if (!font->valid()) continue;
    // Raster size: enough pixels for a close look, capped so big texts do not fill the atlas.
    int fs = t->fontSize > 0 ? t->fontSize : 10;
    float raster = Mathf::Clamp(static_cast<float>(fs) * 3, 24.0f, 96.0f);
    TextMesh::DrawnLayout& d = t->drawnLayout();
    if (!d.valid || d.font.get() != font || d.fontSize != t->fontSize || d.lineSpacing != t->lineSpacing ||
        d.alignment != t->alignment || d.text != t->text) {
      TextSettings s;
      s.font = font;
      s.fontSize = raster;
      s.lineSpacing = t->lineSpacing;
      s.horizontalOverflow = HorizontalWrapMode::Overflow;
      s.verticalOverflow = VerticalWrapMode::Overflow;
      d.size = TextLayout::PreferredSize(t->text, s);
      s.size = d.size;
      s.alignment = t->alignment == TextAlignment::Left    ? TextAnchor::UpperLeft
                    : t->alignment == TextAlignment::Right ? TextAnchor::UpperRight
                                                           : TextAnchor::UpperCenter;
      TextLayout::Layout(t->text, s, d.layout);
      d.text = t->text;
      d.font = t->font ? t->font : Font::Default();
      d.fontSize = t->fontSize;
      d.lineSpacing = t->lineSpacing;
      d.alignment = t->alignment;
      d.valid = true;
    }
    const Vector2 size = d.size;
    int a = static_cast<int>(t->anchor);
    float ax = (a % 3) * 0.5f, ay = 1.0f - (a / 3) * 0.5f;  // anchor point within the block
    float upp = t->EmSize() / raster;
    Matrix4x4 m = t->transform()->localToWorldMatrix() *
                  Matrix4x4::TRS({-size.x * ax * upp, -size.y * ay * upp, 0}, Quaternion::identity(), {1, 1, 1});
    out.AddText(d.layout, *font, m, upp, t->color, false);
  }
}

void FrameBuilder::Build(FrameData& f, const RenderQuality& q) {
  for (ShadowKey& k : shadowKeys_) k.seen = false;
  // Camera views keep their lists' capacity from frame to frame.
  size_t views = 0;
  f.anyScreenCamera = false;
  f.haveSun = false;
  if (UiLists()) UiLists()(f.screenUi, f.worldCanvases);
  else f.screenUi.Clear(), f.worldCanvases.Clear();
  GatherObjects(f.objects);
  BuildWorldText(f.worldText);
  f.grade = Volume::Blended();
  if (Light* sun = Light::Sun()) {
    f.haveSun = true;
    f.sunToward = -sun->direction().Normalized();
    f.sunColor = Color(sun->color.r * sun->intensity, sun->color.g * sun->intensity, sun->color.b * sun->intensity,
                       sun->color.a);
  }

  cameras_.assign(Camera::allCameras().begin(), Camera::allCameras().end());
  InsertionSort(cameras_.begin(), cameras_.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  // Render targets first: screen cameras may show what they drew.
  for (int pass = 0; pass < 2; ++pass)
    for (Camera* c : cameras_) {
      if (!c->isActiveAndEnabled() || (c->targetTexture != nullptr) != (pass == 0)) continue;
      if (pass == 0 && !dynamic_cast<RenderTexture*>(c->targetTexture)) {
        static bool warned = false;
        if (!warned) Log::Warning("Renderer: a camera's target is a plain Texture; use a RenderTexture");
        warned = true;
        continue;
      }
      if (pass == 1) f.anyScreenCamera = true;
      if (f.cameras.size() <= views) f.cameras.emplace_back();
      CameraView& v = f.cameras[views++];
      BuildView(f, *c, q, v);
      StampShadow(f, *c, v.shadow);
    }
  f.cameras.resize(views);
  // Cameras that are gone take their records with them.
  std::erase_if(shadowKeys_, [](const ShadowKey& k) { return !k.seen; });
}

bool FrameBuilder::CasterKey::SamePose(const CasterKey& o, float tolerance) const {
  if (mesh != o.mesh || meshVersion != o.meshVersion) return false;
  // A point p of the mesh moves by (M' - M) p: per world axis at most the row's differences
  // times the reach, plus the translation's.
  float sq = 0;
  for (int r = 0; r < 3; ++r) {
    float d = std::fabs(model[12 + r] - o.model[12 + r]);
    for (int c = 0; c < 3; ++c) d += std::fabs(model[c * 4 + r] - o.model[c * 4 + r]) * reach[c];
    sq += d * d;
  }
  return sq <= tolerance * tolerance;
}

bool FrameBuilder::ShadowKey::SameVolume(const ShadowKey& o) const {
  if (resolution != o.resolution) return false;
  for (int i = 0; i < 16; ++i)
    if (lightViewProj.m[i] != o.lightViewProj.m[i]) return false;
  return true;
}

bool FrameBuilder::ShadowKey::SameMap(const ShadowKey& o) const {
  if (!SameVolume(o) || casters.size() != o.casters.size()) return false;
  for (size_t i = 0; i < casters.size(); ++i)
    if (!casters[i].SamePose(o.casters[i], o.tolerance)) return false;
  return true;
}

// What the map's texels depend on: the light's volume, its size and every caster's mesh and
// pose. While that is the same as for a map made before, the view keeps that map's version.
// When only some casters moved or changed, the texels they covered before and cover now are
// all that differ: the view says which, so the map can be brought up to date there alone.
// A caster that moved less than a sixteenth of a texel counts as unmoved (a body at rest that
// physics never puts to sleep trembles by far less than that, and would otherwise have its
// part of the map drawn again every frame); it is measured from the pose the map was drawn
// with, so small moves cannot add up unseen.
void FrameBuilder::StampShadow(const FrameData& f, const Camera& cam, ShadowView& s) {
  s.updates = 0;
  s.dirtyCasters.clear();
  size_t mine = shadowKeys_.size();
  for (size_t i = 0; i < shadowKeys_.size(); ++i)
    if (shadowKeys_[i].camera == &cam) mine = i;
  if (mine == shadowKeys_.size()) {
    shadowKeys_.emplace_back();
    shadowKeys_.back().camera = &cam;
  }
  ShadowKey& k = shadowKeys_[mine];
  k.seen = true;
  if (!s.on) {
    k.version = 0;
    return;
  }
  scratch_.lightViewProj = s.lightViewProj;
  scratch_.resolution = s.resolution;
  scratch_.casters.clear();
  const float res = static_cast<float>(s.resolution);
  {
    // The projection's first row is the light's x axis over half the map's width.
    const Matrix4x4& m = s.lightViewProj;
    const float k = std::sqrt(m.m[0] * m.m[0] + m.m[4] * m.m[4] + m.m[8] * m.m[8]);
    scratch_.tolerance = k > 0 ? 2.0f / (k * res) / 16 : 0;
  }
  for (uint32_t i : s.casters) {
    const FrameObject& o = f.objects[i];
    CasterKey c;
    c.mesh = o.mesh->serial();
    c.meshVersion = o.mesh->version;
    std::copy(o.model.m, o.model.m + 16, c.model);
    Vector3 lmin, lmax;
    o.mesh->CachedBounds(lmin, lmax);
    c.reach[0] = std::max(std::fabs(lmin.x), std::fabs(lmax.x));
    c.reach[1] = std::max(std::fabs(lmin.y), std::fabs(lmax.y));
    c.reach[2] = std::max(std::fabs(lmin.z), std::fabs(lmax.z));
    // Its texels in the map: the light's projection is affine, so its bounds map to a box.
    Vector3 mn, mx;
    WorldBounds(s.lightViewProj, o.wmin, o.wmax, mn, mx);
    auto texel = [&](float v, bool up) {
      float t = (v * 0.5f + 0.5f) * res;
      return static_cast<int>(Mathf::Clamp(up ? std::ceil(t) + 1 : std::floor(t) - 1, 0.0f, res));
    };
    c.rect[0] = texel(mn.x, false), c.rect[1] = texel(mn.y, false);
    c.rect[2] = texel(mx.x, true), c.rect[3] = texel(mx.y, true);
    scratch_.casters.push_back(c);
  }
  if (k.version && k.SameMap(scratch_)) {
    s.version = k.version;
    return;
  }
  uint64_t version = 0;  // another camera's map may be this one's too
  for (const ShadowKey& o : shadowKeys_)
    if (&o != &k && o.version && o.SameMap(scratch_)) {
      version = o.version;
      scratch_.casters = o.casters;  // the poses that map was drawn with
    }
  bool part = false;
  if (!version && k.version && k.SameVolume(scratch_) && k.casters.size() == scratch_.casters.size()) {
    int r[4] = {s.resolution, s.resolution, 0, 0};
    auto grow = [&](const int* c) {
      if (c[0] >= c[2] || c[1] >= c[3]) return;
      r[0] = std::min(r[0], c[0]), r[1] = std::min(r[1], c[1]);
      r[2] = std::max(r[2], c[2]), r[3] = std::max(r[3], c[3]);
    };
    for (size_t i = 0; i < scratch_.casters.size(); ++i)
      if (!k.casters[i].SamePose(scratch_.casters[i], k.tolerance))
        grow(k.casters[i].rect), grow(scratch_.casters[i].rect);
    // Worth it while the changed part is small; a big one is drawn whole.
    const long area = static_cast<long>(std::max(0, r[2] - r[0])) * std::max(0, r[3] - r[1]);
    if (area * 4 <= static_cast<long>(s.resolution) * s.resolution) {
      part = true;
      s.updates = k.version;
      std::copy(r, r + 4, s.dirty);
      for (size_t i = 0; i < scratch_.casters.size(); ++i) {
        const int* c = scratch_.casters[i].rect;
        if (c[0] < r[2] && c[2] > r[0] && c[1] < r[3] && c[3] > r[1]) s.dirtyCasters.push_back(s.casters[i]);
      }
    }
  }
  // Casters left as they were keep the pose they were drawn with as their reference.
  if (part)
    for (size_t i = 0; i < scratch_.casters.size(); ++i)
      if (k.casters[i].SamePose(scratch_.casters[i], k.tolerance)) scratch_.casters[i] = k.casters[i];
  if (!version) version = ++g_shadowVersion;
  std::swap(k.casters, scratch_.casters);
  k.lightViewProj = scratch_.lightViewProj;
  k.resolution = scratch_.resolution;
  k.tolerance = scratch_.tolerance;
  k.version = version;
  s.version = version;
}

}  // namespace eng
