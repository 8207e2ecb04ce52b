#pragma once
// The 3D part of a frame, per camera: clear, shadow map of the sun, opaque surfaces, sky,
// transparent surfaces with world texts and world canvases, then outlines. Objects are gathered
// once per frame (GatherFrame) and culled per camera against its frustum and culling mask.
#include <vector>

#include <epoxy/gl.h>

#include "platform/core/Math.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/TextLayout.h"
#include "platform/render/UiDrawList.h"
#include "platform/render/gl/GlShader.h"
#include "platform/render/gl/GlSurfaceShaders.h"

namespace eng {
class Camera;
class Material;
class MeshRenderer;
}  // namespace eng

namespace eng::gl {

class GlResources;
class GlUiRenderer;
struct GlMesh;

class GlSceneRenderer {
 public:
  bool Init(std::string& error);
  ~GlSceneRenderer();

  // Uploads what changed and collects renderers, world texts and world canvases for the frame.
  void GatherFrame(GlResources& res, const UiDrawList* worldCanvases);
  // Draws `cam` into framebuffer `fbo` of targetW x targetH pixels. `screenW/H` is the size
  // the camera's rect refers to (the screen, or the render target). `stencil` says whether the
  // target has a stencil buffer (outlines need one).
  void RenderCamera(Camera& cam, GLuint fbo, int targetW, int targetH, float screenW, float screenH,
                    const RenderQuality& q, bool stencil, GlResources& res, GlUiRenderer& ui, FrameStats& st);

 private:
  struct Object {
    MeshRenderer* renderer;
    GlMesh* mesh;
    Matrix4x4 model;
    float normalMat[9];
    bool flipped;  // negative scale: winding reversed
    Vector3 wmin, wmax;
    uint32_t layerBit;
  };
  struct Item {
    const Object* obj;
    int submesh;
    Material* mat;
    float dist;
  };

  void ShadowPass(Camera& cam, const RenderQuality& q, FrameStats& st);
  void DrawItems(const std::vector<Item>& items, GlResources& res, FrameStats& st);
  void DrawOutlines(Camera& cam, const Matrix4x4& vp, int vw, int vh, FrameStats& st);
  void BuildWorldText();

  GlSurfaceShaders surfaces_;
  GlShader depth_, outline_, sky_;
  bool simple_ = false, fog_ = false;  // this camera pass's shading
  GLuint skyVao_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  int shadowRes_ = 0;
  bool shadowSoft_ = false;
  bool haveShadow_ = false;
  Matrix4x4 shadowMat_;
  float shadowBias_ = 0;
  Matrix4x4 viewProj_;

  std::vector<Object> objects_;
  std::vector<Item> opaque_, transparent_;
  UiDrawList worldText_;
  const UiDrawList* worldCanvases_ = nullptr;
  TextLayoutResult layout_;
};

}  // namespace eng::gl
