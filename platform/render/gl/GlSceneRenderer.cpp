#include "platform/render/gl/GlSceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TextMesh.h"
#include "platform/render/gl/GlResources.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/render/gl/GlUiRenderer.h"

namespace eng::gl {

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

// False when the box lies wholly outside one plane of the clip volume.
bool InFrustum(const Matrix4x4& vp, Vector3 mn, Vector3 mx) {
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

void SetColor3(GLint loc, Color c, float k = 1) { glUniform3f(loc, c.r * k, c.g * k, c.b * k); }

}  // namespace

bool GlSceneRenderer::Init(std::string& error) {
  if (!surfaces_.Init(error)) return false;
  if (!depth_.Build("depth", shaders::kDepthVs, shaders::kDepthFs, error)) return false;
  if (!outline_.Build("outline", shaders::kOutlineVs, shaders::kOutlineFs, error)) return false;
  if (!sky_.Build("sky", shaders::kSkyVs, shaders::kSkyFs, error)) return false;
  glGenVertexArrays(1, &skyVao_);
  return true;
}

GlSceneRenderer::~GlSceneRenderer() {
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
}

// [SECTION] gathering

void GlSceneRenderer::GatherFrame(GlResources& res, const UiDrawList* worldCanvases) {
  objects_.clear();
  worldCanvases_ = worldCanvases;
  for (MeshRenderer* r : MeshRenderer::all()) {
    if (!r->isActiveAndEnabled()) continue;
    auto* f = r->GetComponent<MeshFilter>();
    if (!f || !f->mesh) continue;
    GlMesh* m = res.Use(*f->mesh);
    if (!m) continue;
    Object o;
    o.renderer = r;
    o.mesh = m;
    o.model = r->transform()->localToWorldMatrix();
    o.flipped = NormalMatrix(o.model, o.normalMat);
    WorldBounds(o.model, m->boundsMin, m->boundsMax, o.wmin, o.wmax);
    int layer = r->gameObject()->layer;
    o.layerBit = layer >= 0 && layer < 32 ? 1u << layer : 0u;
    objects_.push_back(o);
  }
  // Uploads happen here, before any camera has bound its target.
  for (const Object& o : objects_)
    for (int s = 0; s < static_cast<int>(o.mesh->submeshes.size()); ++s) {
      Material* mat = o.renderer->MaterialFor(s);
      if (mat->mainTexture) res.Use(mat->mainTexture.get());
      if (mat->normalMap) res.Use(mat->normalMap.get());
      if (mat->overlayTexture) res.Use(mat->overlayTexture.get());
    }
  BuildWorldText();
  for (auto& c : worldText_.commands) res.Use(c.texture);
  if (worldCanvases) for (auto& c : worldCanvases->commands) res.Use(c.texture);
}

void GlSceneRenderer::BuildWorldText() {
  worldText_.Clear();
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
    worldText_.AddText(layout_, *font, m, upp, t->color, false);
  }
}

// [SECTION] shadows

void GlSceneRenderer::ShadowPass(Camera& cam, const RenderQuality& q, FrameStats& st) {
  haveShadow_ = false;
  Light* sun = Light::Sun();
  if (!q.shadows || !sun || sun->shadows == LightShadows::None || sun->shadowStrength <= 0) return;
  Vector3 dir = sun->direction().Normalized();
  if (dir.SqrMagnitude() < 0.5f) return;
  Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
  Quaternion lq = Quaternion::LookRotation(dir, up);
  Quaternion inv = lq.Inverse();

  // The part of the view that gets shadows, as a sphere in light space (stable while turning).
  float n = cam.nearClipPlane, f = std::min(cam.farClipPlane, q.shadowDistance);
  Vector3 corners[8];
  int k = 0;
  for (float z : {n, f})
    for (float y : {0.0f, 1.0f})
      for (float x : {0.0f, 1.0f}) corners[k++] = inv * cam.ViewportToWorldPoint({x, y, z});
  Vector3 c;
  for (auto& p : corners) c += p;
  c = c / 8.0f;
  float r = 0;
  for (auto& p : corners) r = std::max(r, Vector3::Distance(p, c));
  r = std::ceil(r * 16.0f) / 16.0f;
  float zmin = c.z - r, zmax = c.z + r;
  // Casters between the light and the view still throw shadows into it.
  for (const Object& o : objects_) {
    if (!o.renderer->castsShadows()) continue;
    for (int i = 0; i < 8; ++i) {
      Vector3 p = inv * Vector3{i & 1 ? o.wmax.x : o.wmin.x, i & 2 ? o.wmax.y : o.wmin.y, i & 4 ? o.wmax.z : o.wmin.z};
      if (p.x < c.x - r || p.x > c.x + r || p.y < c.y - r || p.y > c.y + r) continue;
      zmin = std::min(zmin, p.z - 0.5f);
    }
  }
  zmin = std::max(zmin, c.z - r - 200.0f);

  int res = q.shadowResolution;
  const bool soft = q.softShadows && sun->shadows == LightShadows::Soft;
  if (res != shadowRes_ || soft != shadowSoft_ || !shadowTex_) {
    if (!shadowTex_) glGenTextures(1, &shadowTex_);
    if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    if (res != shadowRes_)
      glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, res, res, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    GLint filter = soft ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    glDrawBuffers(0, nullptr);
    glReadBuffer(GL_NONE);
    shadowRes_ = res;
    shadowSoft_ = soft;
  }

  // Snap the centre to whole texels so edges do not crawl as the camera moves.
  float texel = 2 * r / res;
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  float x0 = c.x - r, x1 = c.x + r, y0 = c.y - r, y1 = c.y + r;
  // Rooms are much smaller than the shadowed part of the view: when everything drawn fits in
  // less, the map covers just that (and, not moving with the camera, does not shimmer).
  Vector3 smin{1e30f, 1e30f, 1e30f}, smax{-1e30f, -1e30f, -1e30f};
  for (const Object& o : objects_)
    for (int i = 0; i < 8; ++i) {
      Vector3 p = inv * Vector3{i & 1 ? o.wmax.x : o.wmin.x, i & 2 ? o.wmax.y : o.wmin.y, i & 4 ? o.wmax.z : o.wmin.z};
      smin = {std::min(smin.x, p.x), std::min(smin.y, p.y), std::min(smin.z, p.z)};
      smax = {std::max(smax.x, p.x), std::max(smax.y, p.y), std::max(smax.z, p.z)};
    }
  if (smin.x < smax.x && smin.y < smax.y) {
    const float step = 1.0f / 8;  // bounds on a coarse grid: small moves of props change nothing
    x0 = std::max(x0, std::floor(smin.x / step) * step);
    x1 = std::min(x1, std::ceil(smax.x / step) * step);
    y0 = std::max(y0, std::floor(smin.y / step) * step);
    y1 = std::min(y1, std::ceil(smax.y / step) * step);
    if (x1 - x0 < step || y1 - y0 < step) return;  // nothing drawn lies in the shadowed view
    zmax = std::min(zmax, smax.z + 0.5f);
    zmin = std::max(zmin, smin.z - 0.5f);
  }
  Matrix4x4 view = Matrix4x4::TRS({}, lq, {1, 1, -1}).Inverse();
  Matrix4x4 proj = Matrix4x4::Ortho(x0, x1, y0, y1, zmin, zmax);
  Matrix4x4 lvp = proj * view;

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, res, res);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);  // single-sided planes still throw shadows
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  depth_.Use();
  GLint mvpLoc = depth_.Loc("uMvp");
  for (const Object& o : objects_) {
    if (!o.renderer->castsShadows()) continue;
    if (!InFrustum(lvp, o.wmin, o.wmax)) continue;
    Matrix4x4 mvp = lvp * o.model;
    glUniformMatrix4fv(mvpLoc, 1, GL_FALSE, mvp.m);
    glBindVertexArray(o.mesh->vao);
    for (auto& sm : o.mesh->submeshes) {
      if (sm.second == 0) continue;
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sm.second), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<uintptr_t>(sm.first) * 4));
      ++st.drawCalls;
      st.triangles += static_cast<int>(sm.second / 3);
    }
  }
  glBindVertexArray(0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  Matrix4x4 bias;
  bias.m[0] = bias.m[5] = bias.m[10] = 0.5f;
  bias.m[12] = bias.m[13] = bias.m[14] = 0.5f;
  shadowMat_ = bias * lvp;
  // The light's bias is in world units along its direction; the map's depth spans zmax - zmin.
  shadowBias_ = std::max(0.0f, sun->shadowBias) / std::max(1e-3f, zmax - zmin);
  haveShadow_ = true;
}

// [SECTION] camera pass

void GlSceneRenderer::RenderCamera(Camera& cam, GLuint fbo, int tw, int th, float screenW, float screenH,
                                   const RenderQuality& q, bool stencil, GlResources& res, GlUiRenderer& ui,
                                   FrameStats& st) {
  Camera::SetCurrent(&cam);
  simple_ = q.simpleShading;
  fog_ = RenderSettings::fog;
  ShadowPass(cam, q, st);

  // The camera's rect is in screen (or target) pixels; the frame may be scaled.
  Rect pr = cam.pixelRect();
  float kx = screenW > 0 ? tw / screenW : 1, ky = screenH > 0 ? th / screenH : 1;
  int vx = static_cast<int>(std::lround(pr.x * kx)), vy = static_cast<int>(std::lround(pr.y * ky));
  int vw = std::max(1, static_cast<int>(std::lround(pr.width * kx)));
  int vh = std::max(1, static_cast<int>(std::lround(pr.height * ky)));
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(vx, vy, vw, vh);
  glEnable(GL_SCISSOR_TEST);
  glScissor(vx, vy, vw, vh);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilMask(0xFF);
  GLbitfield clear = 0;
  switch (cam.clearFlags) {
    case CameraClearFlags::Skybox: {
      Color h = RenderSettings::skyHorizonColor;
      glClearColor(h.r, h.g, h.b, 1);
      clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
      break;
    }
    case CameraClearFlags::SolidColor: {
      Color b = cam.backgroundColor;
      glClearColor(b.r, b.g, b.b, b.a);
      clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
      break;
    }
    case CameraClearFlags::Depth:
      clear = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
      break;
    case CameraClearFlags::Nothing:
      break;
  }
  if (clear) glClear(clear);
  glDisable(GL_SCISSOR_TEST);

  Matrix4x4 view = cam.worldToCameraMatrix();
  Matrix4x4 proj = cam.projectionMatrix();
  viewProj_ = proj * view;
  Vector3 camPos = cam.transform() ? cam.transform()->position() : Vector3{};

  // Cull and sort.
  opaque_.clear();
  transparent_.clear();
  for (const Object& o : objects_) {
    if (!(cam.cullingMask & o.layerBit)) continue;
    if (o.renderer->shadowCastingMode == ShadowCastingMode::ShadowsOnly) continue;
    if (!InFrustum(viewProj_, o.wmin, o.wmax)) continue;
    float dist = (((o.wmin + o.wmax) * 0.5f) - camPos).SqrMagnitude();
    for (int s = 0; s < static_cast<int>(o.mesh->submeshes.size()); ++s) {
      Material* mat = o.renderer->MaterialFor(s);
      Item it{&o, s, mat, dist};
      if (mat->renderMode == MaterialRenderMode::Transparent) transparent_.push_back(it);
      else opaque_.push_back(it);
    }
  }
  // Near to far: software rasterisers reject hidden pixels before shading them, and fill
  // costs far more than state changes there.
  std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) {
    if (a.dist != b.dist) return a.dist < b.dist;
    return a.mat < b.mat;
  });
  std::sort(transparent_.begin(), transparent_.end(), [](const Item& a, const Item& b) { return a.dist > b.dist; });

  // Frame constants of the surface shaders.
  SurfaceFrameConstants fc;
  fc.viewProj = viewProj_;
  fc.camPos = camPos;
  fc.aoStrength = q.simpleShading ? 0.0f : 1.0f;
  Light* sun = Light::Sun();
  if (sun) {
    fc.sunToward = -sun->direction().Normalized();
    Color c = sun->color;
    fc.sunColor = {c.r * sun->intensity, c.g * sun->intensity, c.b * sun->intensity, 1};
  }
  fc.ambient = RenderSettings::ambientLight;
  {
    thread_local std::vector<Light*> points;
    points.clear();
    for (Light* l : Light::all())
      if (l->type == LightType::Point && l->intensity > 0 && l->range > 0) points.push_back(l);
    std::sort(points.begin(), points.end(), [&](Light* a, Light* b) {
      return Vector3::Distance(a->transform()->position(), camPos) < Vector3::Distance(b->transform()->position(), camPos);
    });
    int count = std::min<int>(4, static_cast<int>(points.size()));
    for (int i = 0; i < count; ++i) {
      Vector3 p = points[i]->transform()->position();
      fc.pointPos[i * 4] = p.x, fc.pointPos[i * 4 + 1] = p.y, fc.pointPos[i * 4 + 2] = p.z;
      fc.pointPos[i * 4 + 3] = points[i]->range;
      Color c = points[i]->color;
      float k = points[i]->intensity;
      fc.pointColor[i * 3] = c.r * k, fc.pointColor[i * 3 + 1] = c.g * k, fc.pointColor[i * 3 + 2] = c.b * k;
    }
    fc.pointCount = count;
  }
  if (RenderSettings::fog) {
    fc.fog[0] = RenderSettings::fogMode == FogMode::Linear ? 1.f : RenderSettings::fogMode == FogMode::Exponential ? 2.f : 3.f;
    fc.fog[1] = RenderSettings::fogDensity;
    fc.fog[2] = RenderSettings::fogStartDistance;
    fc.fog[3] = RenderSettings::fogEndDistance;
    fc.fogColor = RenderSettings::fogColor;
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, haveShadow_ ? shadowTex_ : 0);
  glActiveTexture(GL_TEXTURE0);
  if (haveShadow_) {
    fc.shadow = true;
    fc.shadowMat = shadowMat_;
    fc.shadowTexel = 1.0f / shadowRes_;
    fc.shadowStrength = Mathf::Clamp01(sun->shadowStrength);
    fc.shadowBias = shadowBias_;
  }
  surfaces_.BeginPass(fc);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  DrawItems(opaque_, res, st);

  if (cam.clearFlags == CameraClearFlags::Skybox) {
    sky_.Use();
    Matrix4x4 inv = viewProj_.Inverse();
    glUniformMatrix4fv(sky_.Loc("uInvViewProj"), 1, GL_FALSE, inv.m);
    glUniform3f(sky_.Loc("uCamPos"), camPos.x, camPos.y, camPos.z);
    SetColor3(sky_.Loc("uZenith"), RenderSettings::skyZenithColor);
    SetColor3(sky_.Loc("uHorizon"), RenderSettings::skyHorizonColor);
    SetColor3(sky_.Loc("uGround"), RenderSettings::skyGroundColor);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++st.drawCalls;
    glDepthMask(GL_TRUE);
  }

  if (!transparent_.empty()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawItems(transparent_, res, st);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  // World texts and world canvases: blended, hidden by what stands in front.
  float sx = screenW > 0 ? tw / screenW : 1, sy = screenH > 0 ? th / screenH : 1;
  if (!worldText_.empty()) st.drawCalls += ui.Draw(worldText_, viewProj_, res, sx, sy, true);
  if (worldCanvases_ && !worldCanvases_->empty()) st.drawCalls += ui.Draw(*worldCanvases_, viewProj_, res, sx, sy, true);
  if (stencil) DrawOutlines(cam, viewProj_, vw, vh, st);

  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  Camera::SetCurrent(nullptr);
}

void GlSceneRenderer::DrawItems(const std::vector<Item>& items, GlResources& res, FrameStats& st) {
  const Material* lastMat = nullptr;
  const GlMesh* lastMesh = nullptr;
  GlShader* shader = nullptr;
  uint32_t lastKey = ~0u;
  int lastCull = -1, lastFront = -1;
  GLint lModel = -1, lNormal = -1;
  const int shadowMode = haveShadow_ ? (shadowSoft_ ? 2 : 1) : 0;
  for (const Item& it : items) {
    const Object& o = *it.obj;
    const SurfaceKey key = SurfaceKey::For(*it.mat, simple_, o.renderer->receiveShadows ? shadowMode : 0, fog_);
    if (key.bits() != lastKey) {
      shader = surfaces_.Use(key);
      lastKey = key.bits();
      lastMat = nullptr;  // a program keeps its own uniforms
      lastFront = -1;
      if (shader) {
        lModel = shader->Loc("uModel");
        lNormal = shader->Loc("uNormalMat");
      }
    }
    if (!shader) continue;
    if (it.mat != lastMat) {
      const Material& m = *it.mat;
      glUniform4f(shader->Loc("uColor"), m.color.r, m.color.g, m.color.b, m.color.a);
      SetColor3(shader->Loc("uEmission"), m.emissionColor);
      glUniform4f(shader->Loc("uUvST"), m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
                  m.mainTextureOffset.y);
      glUniform1f(shader->Loc("uCutoff"), m.alphaCutoff);
      glUniform1f(shader->Loc("uSmooth"), Mathf::Clamp01(m.smoothness));
      glBindTexture(GL_TEXTURE_2D, res.Use(m.mainTexture.get()));
      if (key.normalMap) {
        glUniform1f(shader->Loc("uNormalScale"), m.normalScale);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, res.Use(m.normalMap.get()));
        glActiveTexture(GL_TEXTURE0);
      }
      if (key.overlay) {
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, res.Use(m.overlayTexture.get()));
        glActiveTexture(GL_TEXTURE0);
      }
      int cull = m.doubleSided ? 0 : 1;
      if (cull != lastCull) {
        if (cull) glEnable(GL_CULL_FACE);
        else glDisable(GL_CULL_FACE);
        lastCull = cull;
      }
      lastMat = it.mat;
    }
    // Meshes wind counter-clockwise about their outward normal in a right-handed sense, which
    // this left-handed view sees clockwise; mirrored objects turn it round again.
    int front = o.flipped ? 1 : 0;
    if (front != lastFront) {
      glFrontFace(front ? GL_CCW : GL_CW);
      glUniform1f(shader->Loc("uTanSign"), front ? -1.0f : 1.0f);
      lastFront = front;
    }
    glUniformMatrix4fv(lModel, 1, GL_FALSE, o.model.m);
    glUniformMatrix3fv(lNormal, 1, GL_FALSE, o.normalMat);
    if (o.mesh != lastMesh) {
      glBindVertexArray(o.mesh->vao);
      lastMesh = o.mesh;
    }
    auto [first, count] = o.mesh->submeshes[it.submesh];
    if (count == 0) continue;
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(first) * 4));
    ++st.drawCalls;
    st.triangles += static_cast<int>(count / 3);
  }
  glBindVertexArray(0);
}

// [SECTION] outlines

void GlSceneRenderer::DrawOutlines(Camera& cam, const Matrix4x4& vp, int vw, int vh, FrameStats& st) {
  const auto& outlines = Outline::all();
  if (outlines.empty()) return;
  thread_local std::vector<std::pair<const Object*, const Outline*>> targets;
  targets.clear();
  for (const Outline* ol : outlines) {
    if (!ol->isActiveAndEnabled() || ol->outlineWidth <= 0 || ol->outlineColor.a <= 0) continue;
    const GameObject* root = ol->gameObject();
    for (const Object& o : objects_) {
      if (!(cam.cullingMask & o.layerBit)) continue;
      const GameObject* g = o.renderer->gameObject();
      while (g && g != root) g = g->parentObject();
      if (g && InFrustum(vp, o.wmin, o.wmax)) targets.push_back({&o, ol});
    }
  }
  if (targets.empty()) return;
  auto draw = [&](const Object& o) {
    glBindVertexArray(o.mesh->vao);
    for (auto& sm : o.mesh->submeshes) {
      if (sm.second == 0) continue;
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sm.second), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<uintptr_t>(sm.first) * 4));
      ++st.drawCalls;
    }
  };
  glEnable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  // 1. Mark the objects' pixels: all of the silhouette, or only the visible part.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glStencilMask(0xFF);
  glStencilFunc(GL_ALWAYS, 1, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  depth_.Use();
  for (auto& [o, ol] : targets) {
    if (ol->outlineMode == OutlineMode::OutlineAll) glDisable(GL_DEPTH_TEST);
    else glEnable(GL_DEPTH_TEST);
    Matrix4x4 mvp = vp * o->model;
    glUniformMatrix4fv(depth_.Loc("uMvp"), 1, GL_FALSE, mvp.m);
    draw(*o);
  }
  // 2. Draw the widened hull around them, outside the marked pixels.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  outline_.Use();
  glUniformMatrix4fv(outline_.Loc("uViewProj"), 1, GL_FALSE, vp.m);
  glUniform2f(outline_.Loc("uViewport"), static_cast<float>(vw), static_cast<float>(vh));
  for (auto& [o, ol] : targets) {
    if (ol->outlineMode == OutlineMode::OutlineAll) glDisable(GL_DEPTH_TEST);
    else glEnable(GL_DEPTH_TEST);
    glUniform1f(outline_.Loc("uWidth"), ol->outlineWidth * vh / 720.0f);
    Color c = ol->outlineColor;
    glUniform4f(outline_.Loc("uColor"), c.r, c.g, c.b, c.a);
    glUniformMatrix4fv(outline_.Loc("uModel"), 1, GL_FALSE, o->model.m);
    glUniformMatrix3fv(outline_.Loc("uNormalMat"), 1, GL_FALSE, o->normalMat);
    draw(*o);
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

}  // namespace eng::gl
