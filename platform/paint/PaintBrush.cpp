/*
 * Turns what the camera looks at into strokes in texture coordinates. Update casts the ray;
 * StrokeAt scales the world radius to the texture, decides whether to join the stroke to the
 * previous hit, and hands it to the enabled textures of the brush's group on the object hit. The
 * remembered hit counts only while haveLast_ is set, and a miss, a release or disabling the brush
 * clears it.
 */
#include "platform/paint/PaintBrush.h"
#include "platform/data/Registry.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/paint/PaintableMesh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace eng {

void PaintBrush::SetPainting(bool on) {
  if (!on) BreakStroke();
  painting = on;
}

Camera* PaintBrush::FindCamera() {
  if (Camera* c = rayCamera.Get()) return c;
  if (Camera* c = GetComponent<Camera>()) return c;
  return Camera::main();
}

void PaintBrush::Update() {
  // StrokeAt adds to this sum, so it starts at 0 even in a frame that paints nothing.
  lastChanged_ = 0;
  if (!painting) {
    haveLast_ = false;
    return;
  }
  Camera* cam = FindCamera();
  if (!cam || !cam->transform()) return;
  Transform* t = cam->transform();
  Ray ray{t->position(), t->forward().Normalized()};
  // A miss or a hit that cannot be painted ends the line; the next stroke starts as a dot instead
  // of bridging the gap.
  if (!Physics::Raycast(ray, hit_, maxDistance, layerMask, QueryTriggerInteraction::Ignore) || !StrokeAt(hit_))
    haveLast_ = false;
}

bool PaintBrush::StrokeAt(const RaycastHit& hit) {
  Collider* col = hit.collider.Get();
  GameObject* go = col ? col->gameObject() : nullptr;
  if (!go) return false;
  auto* mesh = go->GetComponent<PaintableMesh>();
  if (!mesh || !mesh->isActiveAndEnabled()) return false;
  // Without a texture layout at the hit a brush of world size has no size on the texture.
  const Vector2 span = hit.textureWorldSize;
  // Written as negated comparisons so that NaN is rejected along with zero and tiny spans, before
  // the divisions below.
  if (!(span.x > 1e-6f) || !(span.y > 1e-6f)) return false;
  const float r = std::fabs(radius);
  PaintStroke s;
  s.to = hit.textureCoord;
  s.from = hit.textureCoord;
  // The radius as a share of the texture on each axis: 0.25 on a span of 2 by 1 gives 0.125 by
  // 0.25, which is round again on the surface.
  s.radius = {r / span.x, r / span.y};
  s.hardness = hardness;
  s.opacity = opacity;
  s.color = color;
  s.mode = mode;
  if (haveLast_ && lastMesh_.Get() == mesh) {
    // Join the two hits only when they lie on one stretch of texture: across a seam (a cube's
    // edge) the texture coordinates jump although the points are close.
    Vector2 d = hit.textureCoord - lastUv_;
    float onTexture = Vector2{d.x * span.x, d.y * span.y}.Magnitude();
    float inWorld = Vector3::Distance(hit.point, lastPoint_);
    // The normals may differ by about 45 degrees at most. With a radius of 0.25, hits 0.1 apart in
    // the world join if they lie within 0.4 on the texture.
    if (Vector3::Dot(hit.normal, lastNormal_) > 0.7f && onTexture <= inWorld * 1.5f + r) s.from = lastUv_;
  }
  bool any = false;
  for (const auto& c : go->components()) {
    auto* tex = dynamic_cast<PaintableTexture*>(c.get());
    if (!tex || !tex->isActiveAndEnabled() || tex->group != group) continue;
    lastChanged_ += tex->Stroke(s);
    any = true;
  }
  if (!any) return false;
  haveLast_ = true;
  lastMesh_ = mesh;
  lastUv_ = hit.textureCoord;
  lastPoint_ = hit.point;
  lastNormal_ = hit.normal;
  return true;
}

REGISTER_COMPONENT(PaintBrush)
    .field("rayCamera", &PaintBrush::rayCamera)
    .field("layerMask", &PaintBrush::layerMask)
    .field("maxDistance", &PaintBrush::maxDistance)
    .field("radius", &PaintBrush::radius)
    .field("hardness", &PaintBrush::hardness)
    .field("opacity", &PaintBrush::opacity)
    .field("color", &PaintBrush::color)
    .field("mode", &PaintBrush::mode)
    .field("group", &PaintBrush::group)
    .field("painting", &PaintBrush::painting)
    .op("SetPainting", &PaintBrush::SetPainting)
    .op("BreakStroke", &PaintBrush::BreakStroke);

}  // namespace eng
