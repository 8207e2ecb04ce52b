#include "platform/render/gl/GlSceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/gl/GlResources.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/render/gl/GlUiRenderer.h"

namespace eng::gl {

namespace {

void SetColor3(GLint loc, Color c, float k = 1) { glUniform3f(loc, c.r * k, c.g * k, c.b * k); }

}  // namespace

bool GlSceneRenderer::Init(std::string& error) {
  if (!surfaces_.Init(error)) return false;
  if (!depth_.Build("depth", shaders::kDepthVs, shaders::kDepthFs, error)) return false;
  if (!outline_.Build("outline", shaders::kOutlineVs, shaders::kOutlineFs, error)) return false;
  if (!sky_.Build("sky", shaders::kSkyVs, shaders::kSkyFs, error, "#define GRADE 0\n")) return false;
  if (!skyGraded_.Build("sky (graded)", shaders::kSkyVs, shaders::kSkyFs, error, "#define GRADE 1\n")) return false;
  glGenVertexArrays(1, &skyVao_);
  return true;
}

GlSceneRenderer::~GlSceneRenderer() {
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
}

// [SECTION] uploads

void GlSceneRenderer::Upload(const FrameData& frame, const RenderQuality& q, GlResources& res) {
  meshes_.clear();
  for (const FrameObject& o : frame.objects) {
    meshes_.push_back(res.Use(*o.mesh));
    if (!meshes_.back()) continue;
    for (int s = 0; s < o.mesh->subMeshCount(); ++s) {
      Material* mat = o.renderer->MaterialFor(s);
      if (mat->mainTexture) res.Use(mat->mainTexture.get());
      if (SurfaceKey::DrawsRelief(*mat, q.simpleShading, q.normalMaps)) res.Use(relief_.For(*mat));
      else if (mat->normalMap) res.Use(mat->normalMap.get());
      if (mat->overlayTexture) res.Use(mat->overlayTexture.get());
    }
  }
  for (auto& c : frame.worldText.commands) res.Use(c.texture);
  for (auto& c : frame.worldCanvases.commands) res.Use(c.texture);
}

// [SECTION] shadows

void GlSceneRenderer::ShadowPass(const FrameData& frame, const ShadowView& sv, FrameStats& st) {
  haveShadow_ = false;
  if (!sv.on) return;
  const int res = sv.resolution;
  const bool soft = sv.soft;
  // Half the bytes of a 24-bit map, so a software rasteriser's lookups miss the cache less.
  // Over a room's depth a 16-bit step is well under a millimetre, and even over this range
  // two, far below the light's bias (5 cm unless a scene says otherwise).
  const bool shortDepth = sv.depthRange <= kShortDepthRange;
  if (res != shadowRes_ || soft != shadowSoft_ || shortDepth != shadowShort_ || !shadowTex_) {
    if (!shadowTex_) glGenTextures(1, &shadowTex_);
    if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    const bool storage = res != shadowRes_ || shortDepth != shadowShort_;
    if (storage) {
      if (shortDepth)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, res, res, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
      else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, res, res, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    }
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
    if (storage) shadowVersion_ = 0;
    shadowRes_ = res;
    shadowSoft_ = soft;
    shadowShort_ = shortDepth;
  }

  if (sv.version == 0 || sv.version != shadowVersion_) DrawShadowMap(frame, sv, st);
  Matrix4x4 bias;
  bias.m[0] = bias.m[5] = bias.m[10] = 0.5f;
  bias.m[12] = bias.m[13] = bias.m[14] = 0.5f;
  shadowMat_ = bias * sv.lightViewProj;
  shadowBias_ = sv.bias;
  haveShadow_ = true;
}

// The texture keeps what it was last drawn with, so an unchanged map is not drawn again, and
// one where a few casters moved only where they were and are.
void GlSceneRenderer::DrawShadowMap(const FrameData& frame, const ShadowView& sv, FrameStats& st) {
  const int res = sv.resolution;
  const bool part = sv.updates != 0 && sv.updates == shadowVersion_;
  const std::vector<uint32_t>& casters = part ? sv.dirtyCasters : sv.casters;
  bool whole = true;
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, res, res);
  if (part) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(sv.dirty[0], sv.dirty[1], sv.dirty[2] - sv.dirty[0], sv.dirty[3] - sv.dirty[1]);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);  // single-sided planes still throw shadows
  glEnable(GL_POLYGON_OFFSET_FILL);
  // The constant part is in steps of the map's depth: one 16-bit step is as far as 256 of 24 bits.
  glPolygonOffset(1.5f, shadowShort_ ? 1.0f : 3.0f);
  depth_.Use();
  GLint mvpLoc = depth_.Loc("uMvp");
  for (uint32_t i : casters) {
    const GlMesh* mesh = meshes_[i];
    if (!mesh) {
      whole = false;  // not uploaded (yet): draw the map again next time
      continue;
    }
    Matrix4x4 mvp = sv.lightViewProj * frame.objects[i].model;
    glUniformMatrix4fv(mvpLoc, 1, GL_FALSE, mvp.m);
    glBindVertexArray(mesh->vao);
    for (auto& sm : mesh->submeshes) {
      if (sm.second == 0) continue;
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sm.second), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<uintptr_t>(sm.first) * 4));
      ++st.drawCalls;
      st.triangles += static_cast<int>(sm.second / 3);
    }
  }
  glBindVertexArray(0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_SCISSOR_TEST);
  shadowVersion_ = whole ? sv.version : 0;
}

// [SECTION] camera pass

void GlSceneRenderer::RenderCamera(const FrameData& frame, const CameraView& v, GLuint fbo, int tw, int th,
                                   float screenW, float screenH, const RenderQuality& q, bool stencil,
                                   GlResources& res, GlUiRenderer& ui, FrameStats& st) {
  Camera::SetCurrent(v.camera);
  simple_ = q.simpleShading;
  normalMaps_ = q.normalMaps;
  lodPerDraw_ = q.lodPerDraw;
  fog_ = !RenderSettings::fog ? 0
         : RenderSettings::fogMode == FogMode::Linear      ? 1
         : RenderSettings::fogMode == FogMode::Exponential ? 2
                                                           : 3;
  grade_ = !frame.grade.identity();
  ShadowPass(frame, v.shadow, st);

  // The camera's rect is in screen (or target) pixels; the frame may be scaled.
  Rect pr = v.pixelRect;
  float kx = screenW > 0 ? tw / screenW : 1, ky = screenH > 0 ? th / screenH : 1;
  int vx = static_cast<int>(std::lround(pr.x * kx)), vy = static_cast<int>(std::lround(pr.y * ky));
  int vw = std::max(1, static_cast<int>(std::lround(pr.width * kx)));
  int vh = std::max(1, static_cast<int>(std::lround(pr.height * ky)));
  viewportH_ = vh;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(vx, vy, vw, vh);
  glEnable(GL_SCISSOR_TEST);
  glScissor(vx, vy, vw, vh);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilMask(0xFF);
  GLbitfield clear = 0;
  switch (v.clearFlags) {
    case CameraClearFlags::Skybox:
      // The sky, drawn after the opaque surfaces where the depth is still at the far plane,
      // covers every pixel they left: clearing the colour too would be a wasted full pass.
      clear = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
      break;
    case CameraClearFlags::SolidColor: {
      Color b = v.backgroundColor;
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

  viewProj_ = v.viewProj;
  const Vector3 camPos = v.position;

  // Frame constants of the surface shaders, given to each variant on its first use.
  SurfaceFrameConstants fc;
  fc.viewProj = viewProj_;
  fc.camPos = camPos;
  fc.aoStrength = q.simpleShading ? 0.0f : 1.0f;
  if (frame.haveSun) {
    fc.sunToward = frame.sunToward;
    fc.sunColor = frame.sunColor;
  }
  fc.ambient = RenderSettings::ambientLight;
  if (RenderSettings::fog) {
    fc.fog[0] = static_cast<float>(fog_);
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
    fc.shadowStrength = v.shadow.strength;
    fc.shadowBias = shadowBias_;
  }
  fc.grade = frame.grade;
  surfaces_.BeginPass(fc);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  DrawItems(frame, v, v.opaque, res, st);

  if (v.clearFlags == CameraClearFlags::Skybox) {
    GlShader& sky = grade_ ? skyGraded_ : sky_;
    sky.Use();
    Matrix4x4 inv = viewProj_.Inverse();
    glUniformMatrix4fv(sky.Loc("uInvViewProj"), 1, GL_FALSE, inv.m);
    glUniform3f(sky.Loc("uCamPos"), camPos.x, camPos.y, camPos.z);
    SetColor3(sky.Loc("uZenith"), RenderSettings::skyZenithColor);
    SetColor3(sky.Loc("uHorizon"), RenderSettings::skyHorizonColor);
    SetColor3(sky.Loc("uGround"), RenderSettings::skyGroundColor);
    if (grade_) {
      glUniformMatrix3fv(sky.Loc("uGrade"), 1, GL_FALSE, frame.grade.m);
      glUniform3fv(sky.Loc("uGradeOffset"), 1, frame.grade.offset);
    }
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++st.drawCalls;
    glDepthMask(GL_TRUE);
  }

  if (!v.transparent.empty()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawItems(frame, v, v.transparent, res, st);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  // World texts and world canvases: blended, hidden by what stands in front.
  float sx = screenW > 0 ? tw / screenW : 1, sy = screenH > 0 ? th / screenH : 1;
  if (!frame.worldText.empty()) st.drawCalls += ui.Draw(frame.worldText, viewProj_, res, sx, sy, true);
  if (!frame.worldCanvases.empty()) st.drawCalls += ui.Draw(frame.worldCanvases, viewProj_, res, sx, sy, true);
  if (stencil) DrawOutlines(frame, v, vw, vh, st);

  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  Camera::SetCurrent(nullptr);
}

void GlSceneRenderer::DrawItems(const FrameData& frame, const CameraView& v, const std::vector<DrawItem>& items,
                                GlResources& res, FrameStats& st) {
  const Material* lastMat = nullptr;
  const GlMesh* lastMesh = nullptr;
  GlShader* shader = nullptr;
  uint32_t lastKey = ~0u;
  int lastCull = -1, lastFront = -1;
  GLint lModel = -1, lNormal = -1, lPointPos = -1, lPointColor = -1;
  int lastLights = -1;
  const int shadowMode = haveShadow_ ? (shadowSoft_ ? 2 : 1) : 0;
  for (const DrawItem& it : items) {
    const FrameObject& o = frame.objects[it.object];
    const GlMesh* mesh = meshes_[it.object];
    if (!mesh) continue;
    // Only the lights that reach the object, in the view's order (each count is its own variant).
    int lights = 0;
    for (int i = 0; i < v.pointCount; ++i) lights += (it.pointLights >> i) & 1;
    const SurfaceKey key =
        SurfaceKey::For(*it.material, simple_, o.receiveShadows ? shadowMode : 0, fog_, grade_, lights, normalMaps_,
                        lodPerDraw_ && Magnified(o, *mesh, *it.material, v));
    if (key.bits() != lastKey) {
      shader = surfaces_.Use(key);
      lastKey = key.bits();
      lastMat = nullptr;  // a program keeps its own uniforms
      lastFront = -1;
      lastLights = -1;
      if (shader) {
        lModel = shader->Loc("uModel");
        lNormal = shader->Loc("uNormalMat");
        lPointPos = shader->Loc("uPointPos");
        lPointColor = shader->Loc("uPointColor");
      }
    }
    if (!shader) continue;
    if (it.material != lastMat) {
      const Material& m = *it.material;
      const float gain = key.relief ? relief::kGain : 1.0f;  // the baked relief is stored divided by it
      glUniform4f(shader->Loc("uColor"), m.color.r * gain, m.color.g * gain, m.color.b * gain, m.color.a);
      SetColor3(shader->Loc("uEmission"), m.emissionColor);
      glUniform4f(shader->Loc("uUvST"), m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
                  m.mainTextureOffset.y);
      glUniform1f(shader->Loc("uCutoff"), m.alphaCutoff);
      glUniform1f(shader->Loc("uSmooth"), Mathf::Clamp01(m.smoothness));
      Texture* main = key.relief ? relief_.For(m) : m.mainTexture.get();
      glBindTexture(GL_TEXTURE_2D, res.Use(main));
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
      lastMat = it.material;
    }
    // Meshes wind counter-clockwise about their outward normal in a right-handed sense, which
    // this left-handed view sees clockwise; mirrored objects turn it round again.
    int front = o.flipped ? 1 : 0;
    if (front != lastFront) {
      glFrontFace(front ? GL_CCW : GL_CW);
      glUniform1f(shader->Loc("uTanSign"), front ? -1.0f : 1.0f);
      lastFront = front;
    }
    if (key.pointLights > 0 && it.pointLights != lastLights) {
      float pos[16], col[12];
      int n = 0;
      for (int i = 0; i < v.pointCount; ++i) {
        if (!(it.pointLights & (1u << i))) continue;
        const PointLightData& p = v.points[i];
        pos[n * 4] = p.position.x, pos[n * 4 + 1] = p.position.y, pos[n * 4 + 2] = p.position.z;
        pos[n * 4 + 3] = p.range;
        col[n * 3] = p.color.r, col[n * 3 + 1] = p.color.g, col[n * 3 + 2] = p.color.b;
        ++n;
      }
      glUniform4fv(lPointPos, n, pos);
      glUniform3fv(lPointColor, n, col);
      lastLights = it.pointLights;
    }
    glUniformMatrix4fv(lModel, 1, GL_FALSE, o.model.m);
    glUniformMatrix3fv(lNormal, 1, GL_FALSE, o.normalMat);
    if (mesh != lastMesh) {
      glBindVertexArray(mesh->vao);
      lastMesh = mesh;
    }
    auto [first, count] = mesh->submeshes[it.submesh];
    if (count == 0) continue;
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(first) * 4));
    ++st.drawCalls;
    st.triangles += static_cast<int>(count / 3);
  }
  glBindVertexArray(0);
}

// Whether the object's textures show no smaller than their texels anywhere on it, give or take
// half a level: texels per pixel at its farthest corner, taking the mesh's range of texture
// coordinates to be spread over its largest side (each face of a built-in mesh spans 0..1 of
// it; a model's tiled weave repeats as often as its range says) times the material's tiling.
// Those draws sample the full-size level, as the per-pixel choice would; the others keep it.
bool GlSceneRenderer::Magnified(const FrameObject& o, const GlMesh& mesh, const Material& m,
                                const CameraView& v) const {
  constexpr float kMostTexelsPerPixel = 1.5f;
  const Texture* t = m.mainTexture ? m.mainTexture.get() : m.normalMap.get();
  if (!t || viewportH_ <= 0) return false;
  const float texels = static_cast<float>(std::max(t->width(), t->height())) *
                       std::max(std::fabs(m.mainTextureScale.x), std::fabs(m.mainTextureScale.y)) *
                       std::max(mesh.uvSpan, 1.0f);
  const Vector3 e = o.wmax - o.wmin;
  const float side = std::max({e.x, e.y, e.z, 1e-4f});
  // One pixel's world size at that distance (an orthographic view's is the same everywhere).
  const bool ortho = v.proj.m[11] == 0;
  const float scaleY = std::fabs(v.proj.m[5]);
  if (scaleY <= 0) return false;
  const float far = ortho ? 1 : o.FarthestCorner(v.position).Magnitude();
  const float pixel = 2 / (scaleY * static_cast<float>(viewportH_)) * far;
  return texels / side * pixel <= kMostTexelsPerPixel;
}

// [SECTION] outlines

void GlSceneRenderer::DrawOutlines(const FrameData& frame, const CameraView& v, int vw, int vh, FrameStats& st) {
  if (v.outlines.empty()) return;
  const Matrix4x4& vp = v.viewProj;
  auto draw = [&](const GlMesh& mesh) {
    glBindVertexArray(mesh.vao);
    for (auto& sm : mesh.submeshes) {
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
  for (const OutlineItem& t : v.outlines) {
    const GlMesh* mesh = meshes_[t.object];
    if (!mesh) continue;
    if (t.outline->outlineMode == OutlineMode::OutlineAll) glDisable(GL_DEPTH_TEST);
    else glEnable(GL_DEPTH_TEST);
    Matrix4x4 mvp = vp * frame.objects[t.object].model;
    glUniformMatrix4fv(depth_.Loc("uMvp"), 1, GL_FALSE, mvp.m);
    draw(*mesh);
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
  for (const OutlineItem& t : v.outlines) {
    const GlMesh* mesh = meshes_[t.object];
    if (!mesh) continue;
    const Outline* ol = t.outline;
    const FrameObject& o = frame.objects[t.object];
    if (ol->outlineMode == OutlineMode::OutlineAll) glDisable(GL_DEPTH_TEST);
    else glEnable(GL_DEPTH_TEST);
    glUniform1f(outline_.Loc("uWidth"), ol->outlineWidth * vh / 720.0f);
    Color c = ol->outlineColor;
    glUniform4f(outline_.Loc("uColor"), c.r, c.g, c.b, c.a);
    glUniformMatrix4fv(outline_.Loc("uModel"), 1, GL_FALSE, o.model.m);
    glUniformMatrix3fv(outline_.Loc("uNormalMat"), 1, GL_FALSE, o.normalMat);
    draw(*mesh);
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

}  // namespace eng::gl
