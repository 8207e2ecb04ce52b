/*
 * Chooses, builds and binds the surface program that fits a draw. A material and the pass settings
 * are reduced to a SurfaceKey, whose bits index the variant table and whose defines shape the
 * source. BeginPass stores the pass constants and raises a counter; Use compares that counter with
 * the variant's own to decide whether the constants must be sent. BeginPass therefore has to come
 * before the draws of a pass.
 */
#include "platform/render/gl/GlSurfaceShaders.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/gl/GlShaders.h"

namespace eng::gl {

// Features that cannot show are switched off, so draws that look alike share one program. An unlit
// material asked for shadow mode 2, 3 point lights and fog 5 gets 0, 0 and 3.
SurfaceKey SurfaceKey::For(const Material& m, bool simple, int shadowMode, int fog, bool grade, int pointLights,
                           bool normalMaps, bool lodPerDraw) {
  SurfaceKey k;
  k.simple = simple;
  k.lit = !m.unlit();
  k.shadowMode = k.lit ? shadowMode : 0;
  k.normalMap = k.lit && !simple && normalMaps && m.normalMap != nullptr;
  k.relief = DrawsRelief(m, simple, normalMaps);
  k.overlay = m.overlayTexture != nullptr;
  k.cutout = m.renderMode == MaterialRenderMode::Cutout;
  k.fog = std::clamp(fog, 0, 3);
  // A baked relief is sampled through the main texture's slot, so it needs the textured program
  // even when the material has no main texture.
  k.textured = m.mainTexture != nullptr || k.relief;
  k.lodPerDraw = lodPerDraw && (k.textured || k.normalMap);
  k.grade = grade;
  k.pointLights = k.lit ? std::clamp(pointLights, 0, 4) : 0;
  return k;
}

// Exclusive with the normalMap feature: the two tests differ only in normalMaps, so a material
// gets its map or the baked relief, never both.
bool SurfaceKey::DrawsRelief(const Material& m, bool simple, bool normalMaps) {
  return !m.unlit() && !simple && !normalMaps && m.normalMap != nullptr;
}

// Every feature that changes the program needs its own bits here, or two variants would share a
// slot. Relief is absent because it changes only which texture is bound. Lit, textured, shadow
// mode 2, 3 point lights and linear fog give 64 + 128 + 4 + 1536 + 4096 = 5828.
uint32_t SurfaceKey::bits() const {
  return (simple ? 1u : 0u) | (static_cast<uint32_t>(shadowMode & 3) << 1) | (normalMap ? 8u : 0u) |
         (overlay ? 16u : 0u) | (cutout ? 32u : 0u) | (lit ? 64u : 0u) |
         (textured ? 128u : 0u) | (grade ? 256u : 0u) | (static_cast<uint32_t>(std::clamp(pointLights, 0, 4)) << 9) |
         (static_cast<uint32_t>(std::clamp(fog, 0, 3)) << 12) | (lodPerDraw ? 1u << 14 : 0u);
}

std::string SurfaceKey::Defines() const {
  std::string d;
  // The shader tests this one with #ifdef, so it must be absent when off; the others are tested by
  // value and are written as 0 or 1.
  if (simple) d += "#define SIMPLE_SHADING 1\n";
  d += "#define SHADOW_MODE " + std::to_string(shadowMode) + "\n";
  d += std::string("#define NORMAL_MAP ") + (normalMap ? "1" : "0") + "\n";
  d += std::string("#define OVERLAY ") + (overlay ? "1" : "0") + "\n";
  d += std::string("#define CUTOUT ") + (cutout ? "1" : "0") + "\n";
  d += std::string("#define LIT ") + (lit ? "1" : "0") + "\n";
  d += "#define FOG " + std::to_string(std::clamp(fog, 0, 3)) + "\n";
  d += std::string("#define TEXTURED ") + (textured ? "1" : "0") + "\n";
  d += std::string("#define GRADE ") + (grade ? "1" : "0") + "\n";
  d += std::string("#define LOD_PER_DRAW ") + (lodPerDraw ? "1" : "0") + "\n";
  d += "#define POINT_LIGHTS " + std::to_string(std::clamp(pointLights, 0, 4)) + "\n";
  return d;
}

bool GlSurfaceShaders::Init(std::string& error) {
  for (bool simple : {false, true}) {
    SurfaceKey k;
    k.simple = simple;
    // The default key is lit and textured, so these land in slots 192 and 193.
    Variant& v = variants_[k.bits()];
    v.shader = std::make_unique<GlShader>();
    if (!v.shader->Build(simple ? "surface (simple)" : "surface", shaders::kSurfaceVs, shaders::kSurfaceFs, error,
                         k.Defines()))
      return false;
    ++built_;
  }
  return true;
}

void GlSurfaceShaders::BeginPass(const SurfaceFrameConstants& c) {
  frame_ = c;
  ++pass_;
}

GlShader* GlSurfaceShaders::Use(const SurfaceKey& key) {
  Variant& v = variants_[key.bits() % kVariants];
  // A failed variant is not compiled again on later draws.
  if (v.failed) return nullptr;
  if (!v.shader) {
    auto s = std::make_unique<GlShader>();
    std::string error;
    if (!s->Build("surface variant", shaders::kSurfaceVs, shaders::kSurfaceFs, error, key.Defines())) {
      Log::Error("Renderer: a surface shader variant does not build: " + error);
      v.failed = true;
      return nullptr;
    }
    v.shader = std::move(s);
    ++built_;
  }
  GlShader& s = *v.shader;
  s.Use();
  // Uniform values stay in a program while others are bound, so one upload per pass is enough.
  // Both counters start at 0, so a Use before the first BeginPass sends nothing.
  if (v.pass != pass_) {
    v.pass = pass_;
    const SurfaceFrameConstants& c = frame_;
    glUniformMatrix4fv(s.Loc("uViewProj"), 1, GL_FALSE, c.viewProj.m);
    glUniform3f(s.Loc("uCamPos"), c.camPos.x, c.camPos.y, c.camPos.z);
    // Texture units are fixed here: 0 main, 1 shadow map, 2 normal map, 3 overlay. Textures must
    // be bound to match.
    glUniform1i(s.Loc("uTex"), 0);
    glUniform1i(s.Loc("uShadowMap"), 1);
    glUniform1i(s.Loc("uNormalMap"), 2);
    glUniform1i(s.Loc("uOverlay"), 3);
    glUniform1f(s.Loc("uAoStrength"), c.aoStrength);
    glUniform3f(s.Loc("uSunDir"), c.sunToward.x, c.sunToward.y, c.sunToward.z);
    glUniform3f(s.Loc("uSunColor"), c.sunColor.r, c.sunColor.g, c.sunColor.b);
    glUniform3f(s.Loc("uAmbient"), c.ambient.r, c.ambient.g, c.ambient.b);
    glUniform4fv(s.Loc("uFog"), 1, c.fog);
    glUniform3f(s.Loc("uFogColor"), c.fogColor.r, c.fogColor.g, c.fogColor.b);
    glUniformMatrix3fv(s.Loc("uGrade"), 1, GL_FALSE, c.grade.m);
    glUniform3fv(s.Loc("uGradeOffset"), 1, c.grade.offset);
    if (c.shadow) {
      glUniformMatrix4fv(s.Loc("uShadowMat"), 1, GL_FALSE, c.shadowMat.m);
      glUniform2f(s.Loc("uShadowTexel"), c.shadowTexel, c.shadowTexel);
      glUniform1f(s.Loc("uShadowStrength"), c.shadowStrength);
      glUniform1f(s.Loc("uShadowBias"), c.shadowBias);
    }
  }
  return &s;
}

}  // namespace eng::gl
