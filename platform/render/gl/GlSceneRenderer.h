#pragma once
// The 3D part of a frame, per camera view of the frame data: clear, shadow map of the sun,
// opaque surfaces, sky, transparent surfaces with world texts and world canvases, then outlines.
// What to draw and in which order comes from FrameBuilder; this only submits it to GL.
#include <vector>

#include <epoxy/gl.h>

#include "platform/core/Math.h"
#include "platform/render/FrameData.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/render/NormalRelief.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/gl/GlShader.h"
#include "platform/render/gl/GlSurfaceShaders.h"

namespace eng::gl {

class GlResources;
class GlUiRenderer;
struct GlMesh;

class GlSceneRenderer {
 public:
  // A shadow map whose depth spans at most this many world units is stored in 16 bits.
  static constexpr float kShortDepthRange = 128;

  bool Init(std::string& error);
  ~GlSceneRenderer();

  // Uploads what changed (meshes and the textures the frame uses), before any target is bound.
  void Upload(const FrameData& frame, const RenderQuality& q, GlResources& res);
  // Draws `view` into framebuffer `fbo` of targetW x targetH pixels. `screenW/H` is the size
  // the view's rect refers to (the screen, or the render target). `stencil` says whether the
  // target has a stencil buffer (outlines need one).
  void RenderCamera(const FrameData& frame, const CameraView& view, GLuint fbo, int targetW, int targetH,
                    float screenW, float screenH, const RenderQuality& q, bool stencil, GlResources& res,
                    GlUiRenderer& ui, FrameStats& st);

 private:
  void ShadowPass(const FrameData& frame, const ShadowView& shadow, FrameStats& st);
  void DrawShadowMap(const FrameData& frame, const ShadowView& shadow, FrameStats& st);
  void DrawItems(const FrameData& frame, const CameraView& view, const std::vector<DrawItem>& items,
                 GlResources& res, FrameStats& st);
  bool Magnified(const FrameObject& o, const GlMesh& mesh, const Material& m, const CameraView& view) const;
  void DrawOutlines(const FrameData& frame, const CameraView& view, int vw, int vh, FrameStats& st);

  GlSurfaceShaders surfaces_;
  GlShader depth_, outline_, sky_, skyGraded_;
  bool simple_ = false, grade_ = false;  // this camera pass's shading
  bool normalMaps_ = true, lodPerDraw_ = false;
  int viewportH_ = 0;  // this camera pass's rows
  NormalReliefCache relief_;  // colour textures for normal-mapped materials drawn without their maps
  int fog_ = 0;                         // SurfaceKey::fog
  GLuint skyVao_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  int shadowRes_ = 0;
  bool shadowSoft_ = false;
  bool shadowShort_ = false;  // 16-bit depth
  uint64_t shadowVersion_ = 0;  // ShadowView::version the map holds, 0 none
  bool haveShadow_ = false;
  Matrix4x4 shadowMat_;
  float shadowBias_ = 0;
  Matrix4x4 viewProj_;

  std::vector<GlMesh*> meshes_;  // per frame object; uploaded this frame
};

}  // namespace eng::gl
