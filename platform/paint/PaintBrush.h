#pragma once
// A round brush that paints where a camera looks: while `painting` is on, each frame it casts a
// ray from its camera straight ahead and strokes the paintable textures of its group on the mesh
// hit, from the previous frame's hit to this one's, so a fast sweep leaves no gap.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/data/LayerMask.h"
#include "platform/paint/PaintableMesh.h"
#include "platform/paint/PaintableTexture.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/Camera.h"

namespace eng {

class PaintBrush : public Component {
  VOSTREL_COMPONENT(PaintBrush)

  Ref<Camera> rayCamera;          // empty: a camera on this object, else the main camera
  LayerMask layerMask{~0};        // what the ray can hit (and so paint)
  float maxDistance = 19;         // the ray's length in world units
  float radius = 0.25f;           // brush radius in world units
  float hardness = 0.7f;          // 0..1: share of the radius at full strength
  float opacity = 1;              // 0..1
  Color color = Color::white();
  PaintBlendMode mode = PaintBlendMode::Paint;
  int group = 0;                  // paints only textures of this group
  bool painting = false;          // the stroke is held

  // Holds or releases the stroke (bound to input, buttons and scene events).
  void SetPainting(bool on);
  // Strokes at a hit as if the ray had found it this frame (tools and tests); false when the
  // hit's object has nothing this brush paints.
  bool StrokeAt(const RaycastHit& hit);
  // Forgets the previous hit: the next stroke starts a new line.
  void BreakStroke() { haveLast_ = false; }
  // Texels changed by this brush's last frame.
  int lastChanged() const { return lastChanged_; }

  void Update() override;
  void OnDisable() override { BreakStroke(); }

 private:
  Camera* FindCamera();
  RaycastHit hit_;
  bool haveLast_ = false;
  Ref<PaintableMesh> lastMesh_;
  Vector2 lastUv_;
  Vector3 lastPoint_;
  Vector3 lastNormal_;
  int lastChanged_ = 0;
};

}  // namespace eng
