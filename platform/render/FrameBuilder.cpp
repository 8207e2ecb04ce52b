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

// The sun's shadow volume for the shadowed part of `cam`'s view, and the casters in it.
//
// The volume is fitted so that it stays the same while the camera turns or moves a little: the
// shadowed part of the view is the ball of the shadow distance around the camera (the same
// whichever way it looks), its square in light space sits on a grid of an eighth of that
// distance and is grown by half a step so it holds the ball wherever the camera is in its cell.
// While the volume stays, the back-end may keep the map (see FrameBuilder::Build).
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

  // Every object's bounds in light space, worked out once and used for the depth range, the
  // room's bounds and the casters alike.
  thread_local std::vector<std::pair<Vector3, Vector3>> boxes;
  boxes.resize(frame.objects.size());
  const Matrix4x4 rot = Matrix4x4::TRS({}, inv, {1, 1, 1});
  Vector3 smin{1e30f, 1e30f, 1e30f}, smax{-1e30f, -1e30f, -1e30f};
  for (size_t i = 0; i < frame.objects.size(); ++i) {
    const FrameObject& o = frame.objects[i];
    WorldBounds(rot, o.wmin, o.wmax, boxes[i].first, boxes[i].second);
    const Vector3 &a = boxes[i].first, &b = boxes[i].second;
    smin = {std::min(smin.x, a.x), std::min(smin.y, a.y), std::min(smin.z, a.z)};
    smax = {std::max(smax.x, b.x), std::max(smax.y, b.y), std::max(smax.z, b.z)};
  }

  const float reach = std::max(0.01f, std::min(cam.farClipPlane, q.shadowDistance));
  const float half = reach * 1.0625f + 2 * reach / s.resolution;
  const float texel = 2 * half / s.resolution;
  const float step = std::max(1.0f, std::floor(reach / 8 / texel)) * texel;  // whole texels
  Vector3 eye = inv * (cam.transform() ? cam.transform()->position() : Vector3{});
  Vector3 c{std::round(eye.x / step) * step, std::round(eye.y / step) * step, std::round(eye.z / step) * step};
  float x0 = c.x - half, x1 = c.x + half, y0 = c.y - half, y1 = c.y + half;
  float zmin = c.z - half, zmax = c.z + half;
  // Casters between the light and the view still throw shadows into it.
  for (size_t i = 0; i < frame.objects.size(); ++i) {
    if (!frame.objects[i].castsShadows) continue;
    const Vector3 &a = boxes[i].first, &b = boxes[i].second;
    if (b.x < x0 || a.x > x1 || b.y < y0 || a.y > y1) continue;
    zmin = std::min(zmin, a.z - 0.5f);
  }
  zmin = std::max(zmin, c.z - half - 200.0f);
  // Rooms are much smaller than the shadowed part of the view: when everything drawn fits in
  // less, the map covers just that (and, not moving with the camera, does not shimmer).
  if (smin.x < smax.x && smin.y < smax.y) {
    const float grid = 1.0f / 8;  // bounds on a coarse grid: small moves of props change nothing
    x0 = std::max(x0, std::floor(smin.x / grid) * grid);
    x1 = std::min(x1, std::ceil(smax.x / grid) * grid);
    y0 = std::max(y0, std::floor(smin.y / grid) * grid);
    y1 = std::min(y1, std::ceil(smax.y / grid) * grid);
    if (x1 - x0 < grid || y1 - y0 < grid) return;  // nothing drawn lies in the shadowed view
    zmax = std::min(zmax, std::ceil((smax.z + 0.5f) / grid) * grid);
    zmin = std::max(zmin, std::floor((smin.z - 0.5f) / grid) * grid);
  }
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
    const Vector3 far{std::max(std::fabs(o.wmin.x - c.x), std::fabs(o.wmax.x - c.x)),
                      std::max(std::fabs(o.wmin.y - c.y), std::fabs(o.wmax.y - c.y)),
                      std::max(std::fabs(o.wmin.z - c.z), std::fabs(o.wmax.z - c.z))};
    const float farthest = far.SqrMagnitude();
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
    TextSettings s;
    s.font = font;
    s.fontSize = raster;
    s.lineSpacing = t->lineSpacing;
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    Vector2 size = TextLayout::PreferredSize(t->text, s);
    s.size = size;
    s.alignment = t->alignment == TextAlignment::Left    ? TextAnchor::UpperLeft
                  : t->alignment == TextAlignment::Right ? TextAnchor::UpperRight
                                                         : TextAnchor::UpperCenter;
    TextLayout::Layout(t->text, s, layout_);
    int a = static_cast<int>(t->anchor);
    float ax = (a % 3) * 0.5f, ay = 1.0f - (a / 3) * 0.5f;  // anchor point within the block
    float upp = t->EmSize() / raster;
    Matrix4x4 m = t->transform()->localToWorldMatrix() *
                  Matrix4x4::TRS({-size.x * ax * upp, -size.y * ay * upp, 0}, Quaternion::identity(), {1, 1, 1});
    out.AddText(layout_, *font, m, upp, t->color, false);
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
