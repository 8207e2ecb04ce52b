#pragma once
// The lit-surface program in one variant per combination of features a draw needs (see
// kSurfaceFs), built on first use. Frame constants (camera, lights, shadow map, fog) are kept
// here and sent to a variant the first time it is used in a camera pass.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/Volume.h"
#include "platform/render/gl/GlShader.h"

namespace eng {
class Material;
}

namespace eng::gl {

struct SurfaceKey {
  bool simple = false;  // the lightest level's shading
  int shadowMode = 0;   // 0 none, 1 one tap, 2 filtered
  bool normalMap = false, overlay = false, cutout = false, lit = true;
  int fog = 0;           // 0 none, 1 linear, 2 exponential, 3 exponential squared
  bool textured = true;  // false: the colour alone, no fetch of a white texture
  bool grade = false;    // the volumes' colour grade (left out when it changes nothing)
  int pointLights = 0;   // point lights that reach the object (0..4); only lit surfaces have any
  // The material's normal map is left out and its relief baked into the colour texture
  // (NormalReliefCache) is drawn in place of the main texture: the same program as `textured`.
  bool relief = false;
  bool lodPerDraw = false;  // main texture and normal map from their full-size level (RenderQuality::lodPerDraw)

  // The features `m` needs; the shadow mode and fog come from the frame and the object.
  // `normalMaps` false leaves every material's normal map out (its relief stays, baked).
  static SurfaceKey For(const Material& m, bool simple, int shadowMode, int fog, bool grade, int pointLights = 0,
                        bool normalMaps = true, bool lodPerDraw = false);
  // Whether `m` is drawn with its relief baked into the colour (`relief`).
  static bool DrawsRelief(const Material& m, bool simple, bool normalMaps);
  uint32_t bits() const;
  std::string Defines() const;
};

// What every variant is given once per camera pass.
struct SurfaceFrameConstants {
  Matrix4x4 viewProj;
  Vector3 camPos;
  float aoStrength = 1;
  Vector3 sunToward{0, 1, 0};
  Color sunColor{0, 0, 0, 1};
  Color ambient;
  float fog[4] = {};  // mode, density, start, end
  Color fogColor;
  bool shadow = false;
  Matrix4x4 shadowMat;
  float shadowTexel = 0, shadowStrength = 0, shadowBias = 0;
  ColorGrade grade;
};

class GlSurfaceShaders {
 public:
  // Builds the variant every level starts with, so a broken shader shows at start.
  bool Init(std::string& error);
  // Starts a camera pass: variants get `c` on their next use.
  void BeginPass(const SurfaceFrameConstants& c);
  // Binds the variant for `key` (built now if new) with this pass's constants; nullptr when it
  // cannot be built (logged once per variant).
  GlShader* Use(const SurfaceKey& key);
  int built() const { return built_; }

 private:
  static constexpr int kVariants = 1 << 15;
  struct Variant {
    std::unique_ptr<GlShader> shader;
    bool failed = false;
    uint64_t pass = 0;
  };
  std::array<Variant, kVariants> variants_;
  SurfaceFrameConstants frame_;
  uint64_t pass_ = 0;
  int built_ = 0;
};

}  // namespace eng::gl
