#pragma once
// Works out what a frame draws, apart from how a back-end draws it (the seam of an immediate UI
// library's draw data): gathers the enabled mesh renderers once, then per camera in depth order
// culls them against its frustum and culling mask, sorts opaque items near to far and
// transparent ones far to near, picks the lights and the sun's shadow volume and casters, lays
// out world texts and builds the canvases' UI lists. Pure CPU work, so tests check it headless.
//
//   FrameBuilder builder;                    // keeps its buffers between frames
//   builder.Build(frame, GraphicsSettings::Effective());
//   for (const CameraView& v : frame.cameras) ...submit v...
#include <vector>

#include "platform/render/FrameData.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/render/TextLayout.h"

namespace eng {

class FrameBuilder {
 public:
  void Build(FrameData& out, const RenderQuality& q);

  // The parts, for tests and back-ends that want only some of them.
  static void GatherObjects(std::vector<FrameObject>& out);
  static void BuildView(const FrameData& frame, Camera& cam, const RenderQuality& q, CameraView& out);
  void BuildWorldText(UiDrawList& out);

  // Fills the screen and world-space canvas lists. The UI module installs it (render comes
  // before ui in the module order); without one a frame has no canvases.
  using UiBuilder = void (*)(UiDrawList& screen, UiDrawList& world);
  static void SetUiBuilder(UiBuilder build);

  // False when the box lies wholly outside one plane of the clip volume of `viewProj`.
  static bool InFrustum(const Matrix4x4& viewProj, Vector3 min, Vector3 max);

 private:
  struct CasterKey {
    uint64_t mesh = 0;  // Mesh::serial
    uint32_t meshVersion = 0;
    float model[16];
    float reach[3];  // the largest |x|, |y|, |z| of the mesh's own bounds
    int rect[4];     // texels it covers in the map, x0 y0 x1 y1 (x1, y1 past the end)
    // The same mesh, and no point of it more than `tolerance` (world units) from where it was.
    bool SamePose(const CasterKey& o, float tolerance) const;
  };
  struct ShadowKey {
    const Camera* camera = nullptr;
    bool seen = false;     // built this frame
    uint64_t version = 0;  // 0: no map
    Matrix4x4 lightViewProj;
    int resolution = 0;
    std::vector<CasterKey> casters;
    float tolerance = 0;  // how far a caster may have moved and still count as where it was
    bool SameVolume(const ShadowKey& o) const;
    bool SameMap(const ShadowKey& o) const;
  };
  void StampShadow(const FrameData& f, const Camera& cam, ShadowView& s);

  std::vector<ShadowKey> shadowKeys_;  // per camera, the map it last had
  ShadowKey scratch_;
  std::vector<Camera*> cameras_;
};

}  // namespace eng
