#pragma once
// What one frame draws, worked out on the CPU with no GPU: the meshes in view of each camera in
// draw order, the lights and shadow casters, world-text quads and the canvases' UI lists. A
// back-end only submits it (see FrameBuilder for how it is made). Plain data: pointers into the
// scene are valid until the scene changes, that is for the frame being drawn.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/UiDrawList.h"
#include "platform/render/Volume.h"

namespace eng {

class Material;
class Mesh;
class MeshRenderer;
class Outline;
class RenderTexture;

// A mesh renderer drawn this frame, once for every camera that sees it.
struct FrameObject {
  MeshRenderer* renderer = nullptr;
  Mesh* mesh = nullptr;
  Matrix4x4 model;
  float normalMat[9] = {};  // inverse transpose of the upper 3x3, column-major
  bool flipped = false;     // negative scale: winding reversed
  Vector3 wmin, wmax;       // world bounds
  uint32_t layerBit = 0;
  bool castsShadows = false;
  bool receiveShadows = false;

  // From `eye` to the farthest corner of the world bounds, per axis (all positive).
  Vector3 FarthestCorner(Vector3 eye) const {
    return {std::max(std::fabs(wmin.x - eye.x), std::fabs(wmax.x - eye.x)),
            std::max(std::fabs(wmin.y - eye.y), std::fabs(wmax.y - eye.y)),
            std::max(std::fabs(wmin.z - eye.z), std::fabs(wmax.z - eye.z))};
  }
};

// One sub-mesh of an object with its material.
struct DrawItem {
  uint32_t object = 0;  // index into FrameData::objects
  int submesh = 0;
  Material* material = nullptr;
  // Squared distance from the camera: to the farthest corner of the world bounds for opaque
  // items (occluders first), to their centre for transparent ones.
  float sortKey = 0;
  uint8_t pointLights = 0;  // bit i: the view's point light i reaches the object's bounds
};

struct OutlineItem {
  uint32_t object = 0;
  const Outline* outline = nullptr;
};

struct PointLightData {
  Vector3 position;
  float range = 0;
  Color color;  // times intensity
};

// The sun's shadow map for one camera's view.
struct ShadowView {
  bool on = false;
  bool soft = false;
  int resolution = 0;
  Matrix4x4 lightViewProj;
  float bias = 0;                  // in the map's depth units
  float depthRange = 0;            // world units the map's depth spans
  float strength = 0;              // 0..1
  std::vector<uint32_t> casters;   // objects in the light's volume
  // Views with the same version (not 0) have the same map, texel for texel: a back-end that
  // still holds it need not draw it again. FrameBuilder::Build sets it; 0 means draw it.
  uint64_t version = 0;
  // When not 0: the map of that version, with the texels of `dirty` (x0, y0, x1, y1; x1 and y1
  // past the end) cleared and `dirtyCasters` drawn into them, is this one.
  uint64_t updates = 0;
  int dirty[4] = {0, 0, 0, 0};
  std::vector<uint32_t> dirtyCasters;
};

struct CameraView {
  Camera* camera = nullptr;
  RenderTexture* target = nullptr;  // nullptr: the screen
  Rect pixelRect;                   // in screen (or target) pixels
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor;
  Matrix4x4 view, proj, viewProj;
  Vector3 position;
  std::vector<DrawItem> opaque;       // near to far (farthest corner), then by material
  std::vector<DrawItem> transparent;  // far to near
  std::vector<OutlineItem> outlines;
  PointLightData points[4];  // the nearest lit point lights
  int pointCount = 0;
  ShadowView shadow;
};

struct FrameData {
  std::vector<FrameObject> objects;
  // Render-target cameras first, then screen cameras; each group in ascending depth.
  std::vector<CameraView> cameras;
  bool anyScreenCamera = false;
  bool haveSun = false;
  Vector3 sunToward;  // unit vector towards the sun
  Color sunColor;     // times intensity
  ColorGrade grade;   // the volumes' look, for the surfaces and the sky
  UiDrawList worldText;      // text meshes, world units
  UiDrawList worldCanvases;  // world-space canvases
  UiDrawList screenUi;       // screen canvases, screen pixels

  void Clear();
};

}  // namespace eng
