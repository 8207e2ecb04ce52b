/*
 * Derives a rectangle from anchors, pivot and size delta while the inherited local position stays
 * the stored value. lastRef_ is the anchor reference point that position was last based on, so the
 * anchored position is the difference of the two. Sync shifts the local position when the
 * reference point moves, and ApplyAnchored rewrites it from a wanted anchored position. Changes to
 * anchors, pivot or size must mark the layout dirty, because size() caches its result per layout
 * epoch. World corners and screen hits sync the ancestors before they read the transform.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/data/Registry.h"
#include "platform/core/Screen.h"
#include "platform/ui/UiState.h"

namespace eng {

namespace {

Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
Vector2 LerpV(Vector2 a, Vector2 b, Vector2 t) {
  return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}
bool Near(Vector2 a, Vector2 b) { return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f; }
bool Near3(Vector3 a, Vector3 b) { return (a - b).SqrMagnitude() < 1e-10f; }

// Syncs the ancestors first, outermost down, so world queries see the current layout. Nothing
// to do when no rectangle changed since the layout pass synced every tree.
void SyncChain(const RectTransform* rt) {
  if (ui::layoutSyncedEpoch() == ui::layoutEpoch()) return;
  // Gathered from the element upwards, then walked backwards, because a child's reference point
  // depends on its parent's size. It holds at most 64 rectangles; plain transforms in between take
  // no place.
  const RectTransform* chain[64];
  int n = 0;
  for (const Transform* t = rt; t && n < 64; t = t->parent())
    if (auto* r = dynamic_cast<const RectTransform*>(t)) chain[n++] = r;
  while (n > 0) chain[--n]->Sync();
}

}  // namespace

// [SECTION] layout state

const RectTransform* RectTransform::parentRect() const {
  // Keeps the cast's result while the parent pointer stays the same, as size() and
  // ReferencePoint() ask for it constantly. Null when there is no parent or it is not a rectangle.
  const Transform* p = parent();
  if (!parentKnown_ || p != parentSeen_) {
    parentKnown_ = true;
    parentSeen_ = p;
    parentRect_ = dynamic_cast<const RectTransform*>(p);
  }
  return parentRect_;
}

void RectTransform::SetDrivingCanvas(Canvas* c) {
  drivingCanvas_ = c;
  ui::MarkLayoutDirty();
}

// The size comes out in canvas units: a 1920 x 1080 screen at scale 2 gives 960 x 540, which the
// scale turns back into pixels.
bool RectTransform::DrivenByScreen(Vector2* size, float* scale) const {
  if (parentRect()) return false;
  Canvas* c = drivingCanvas_.Get();
  if (!c || c->renderMode == RenderMode::WorldSpace) return false;
  float s = c->scaleFactor();
  // Negated so that NaN, as well as zero and negative scales, falls back to 1 before the
  // divisions.
  if (!(s > 1e-6f)) s = 1;
  if (size) *size = {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
  if (scale) *scale = s;
  return true;
}

Vector2 RectTransform::size() const {
  Vector2 s;
  if (DrivenByScreen(&s)) return s;
  // Sizes change only through rectangle setters, re-parenting and the screen, which all move
  // the layout epoch.
  uint64_t epoch = ui::layoutEpoch();
  if (sizeEpoch_ == epoch) return sizeCache_;
  const RectTransform* p = parentRect();
  Vector2 ps = p ? p->size() : Vector2{};
  // Anchor span plus delta: anchors 0.25 and 0.75 in a parent 400 wide, with delta -20, give 180.
  // Without a parent rectangle the delta is the whole size.
  sizeCache_ = Mul(ps, anchorMax_ - anchorMin_) + sizeDelta_;
  sizeEpoch_ = epoch;
  return sizeCache_;
}

Vector2 RectTransform::ReferencePoint() const {
  const RectTransform* p = parentRect();
  if (!p) return {};
  Vector2 ps = p->size();
  // Local positions count from the parent's pivot, hence the shift. Parent width 200 and pivot
  // 0.5, anchors 0 and 1, own pivot 0.25: -100 + 200 * 0.25 = -50.
  Vector2 pmin{-p->pivot_.x * ps.x, -p->pivot_.y * ps.y};
  return pmin + Mul(ps, LerpV(anchorMin_, anchorMax_, pivot_));
}

// Const so that getters can call it, although it may move the local position.
void RectTransform::Sync() const {
  auto* self = const_cast<RectTransform*>(this);
  Vector2 sz;
  float sc = 1;
  if (DrivenByScreen(&sz, &sc)) {
    // A screen-space root covers the screen: world units are pixels.
    self->anchorMin_ = self->anchorMax_ = {0, 0};
    // The fields are written directly because the setters call Sync themselves and would recurse.
    self->pivot_ = {0.5f, 0.5f};
    self->sizeDelta_ = sz;
    Vector3 pos{Screen::width() * 0.5f, Screen::height() * 0.5f, 0};
    if (!Near3(localPosition(), pos)) self->SetLocalPosition(pos);
    if (!Near3(localScale(), {sc, sc, sc})) self->SetLocalScale({sc, sc, sc});
    if (!(localRotation() == Quaternion::identity())) self->SetLocalRotation(Quaternion::identity());
    lastRef_ = {};
    return;
  }
  Vector2 ref = ReferencePoint();
  if (Near(ref, lastRef_)) return;
  Vector3 lp = localPosition();
  // Adds only the movement of the reference point, so an offset written by a tween survives: a
  // reference going from 10 to 25 moves x by 15.
  self->SetLocalPosition({lp.x + ref.x - lastRef_.x, lp.y + ref.y - lastRef_.y, lp.z});
  lastRef_ = ref;
}

// Needs no Sync first, since x and y are rewritten outright; z is kept. lastRef_ has to be stored
// along with the position, or the next Sync would shift the element again.
void RectTransform::ApplyAnchored(Vector2 ap) {
  Vector2 ref = ReferencePoint();
  Vector3 lp = localPosition();
  Vector3 want{ref.x + ap.x, ref.y + ap.y, lp.z};
  if (!Near3(lp, want)) SetLocalPosition(want);
  lastRef_ = ref;
}

void RectTransform::OnSiblingIndexChanged() { ui::MarkGraphicsDirty(); }

void RectTransform::OnParentChanged(bool keptWorldPose) {
  // Reset first, because ReferencePoint looks up the parent through this cache.
  parentKnown_ = false;
  ui::MarkLayoutDirty();
  ui::MarkGraphicsDirty();
  if (keptWorldPose) {
    // The world pose stayed; the anchored position follows from it under the new parent.
    lastRef_ = ReferencePoint();
    return;
  }
  // lastRef_ still belongs to the old parent here, so the difference is the old anchored position,
  // which is then applied under the new one.
  Vector3 lp = localPosition();
  ApplyAnchored({lp.x - lastRef_.x, lp.y - lastRef_.y});
}

// [SECTION] getters and setters

Vector2 RectTransform::anchoredPosition() const {
  // Without this, lastRef_ could lag behind a parent that has been resized.
  Sync();
  Vector3 lp = localPosition();
  return {lp.x - lastRef_.x, lp.y - lastRef_.y};
}

Vector3 RectTransform::anchoredPosition3D() const {
  Vector2 a = anchoredPosition();
  return {a.x, a.y, localPosition().z};
}

// Steps from the pivot to the corners: anchored x 10, size delta 100 and pivot 0.5 give -40 here
// and 60 for offsetMax.
Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Mul(sizeDelta_, pivot_); }
Vector2 RectTransform::offsetMax() const {
  return anchoredPosition() + Mul(sizeDelta_, Vector2{1 - pivot_.x, 1 - pivot_.y});
}

void RectTransform::SetAnchorMin(Vector2 v) {
  // Read under the old anchors and applied under the new ones, so the local position moves
  // instead. SetAnchorMax and SetPivot keep the same order.
  Vector2 ap = anchoredPosition();
  anchorMin_ = v;
  ApplyAnchored(ap);
  ui::MarkLayoutDirty();
}

void RectTransform::SetAnchorMax(Vector2 v) {
  Vector2 ap = anchoredPosition();
  anchorMax_ = v;
  ApplyAnchored(ap);
  ui::MarkLayoutDirty();
}

void RectTransform::SetPivot(Vector2 v) {
  Vector2 ap = anchoredPosition();
  pivot_ = v;
  ApplyAnchored(ap);
  ui::MarkLayoutDirty();
}

void RectTransform::SetSizeDelta(Vector2 v) {
  // The reference point does not depend on the size delta, so the position needs no rewrite
  // afterwards.
  Sync();
  if (sizeDelta_ == v) return;
  sizeDelta_ = v;
  ui::MarkLayoutDirty();
}

void RectTransform::SetAnchoredPosition(Vector2 v) { ApplyAnchored(v); }

void RectTransform::SetAnchoredPosition3D(Vector3 v) {
  ApplyAnchored({v.x, v.y});
  Vector3 lp = localPosition();
  if (lp.z != v.z) SetLocalPosition({lp.x, lp.y, v.z});
}

void RectTransform::SetOffsetMin(Vector2 v) {
  Vector2 offset = v - offsetMin();
  Vector2 ap = anchoredPosition();
  // Keeps the upper-right corner still: raising x by 20 at pivot 0.5 takes 20 off the size and
  // moves the pivot by 10.
  sizeDelta_ -= offset;
  ApplyAnchored(ap + Mul(offset, Vector2{1 - pivot_.x, 1 - pivot_.y}));
  ui::MarkLayoutDirty();
}

void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 offset = v - offsetMax();
  Vector2 ap = anchoredPosition();
  // The mirror case: the pivot moves by its own fraction of the growth, which holds the lower-left
  // corner.
  sizeDelta_ += offset;
  ApplyAnchored(ap + Mul(offset, pivot_));
  ui::MarkLayoutDirty();
}

// Solves the size formula for the delta: 300 wanted with anchors 0 and 0.5 in a parent 400 wide
// leaves a delta of 100.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float s) {
  const RectTransform* p = parentRect();
  Vector2 ps = p ? p->size() : Vector2{};
  Sync();
  Vector2 d = sizeDelta_;
  if (axis == 0)
    d.x = s - ps.x * (anchorMax_.x - anchorMin_.x);
  else
    d.y = s - ps.y * (anchorMax_.y - anchorMin_.y);
  if (d == sizeDelta_) return;
  sizeDelta_ = d;
  ui::MarkLayoutDirty();
}

// [SECTION] rectangles and corners

Rect RectTransform::rect() const {
  Vector2 s = size();
  // The pivot is the origin, so width 100 with pivot 0.25 starts at x = -25.
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

void RectTransform::GetLocalCorners(Vector3 out[4]) const {
  Rect r = rect();
  out[0] = {r.x, r.y, 0};
  out[1] = {r.x, r.y + r.height, 0};
  out[2] = {r.x + r.width, r.y + r.height, 0};
  out[3] = {r.x + r.width, r.y, 0};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
  SyncChain(this);
  GetLocalCorners(out);
  for (int i = 0; i < 4; ++i) out[i] = TransformPoint(out[i]);
}

Canvas* RectTransform::canvas() const {
  return gameObject() ? gameObject()->GetComponentInParent<Canvas>() : nullptr;
}

Canvas* RectTransform::rootCanvas() const {
  Canvas* c = canvas();
  return c ? c->rootCanvas() : nullptr;
}

Camera* RectTransform::eventCamera() const {
  Canvas* c = rootCanvas();
  return c ? c->eventCamera() : nullptr;
}

Rect RectTransform::ScreenRect() const {
  Vector3 w[4];
  GetWorldCorners(w);
  Camera* cam = eventCamera();
  // Starts inverted so the first corner sets both bounds. All four corners are needed, as rotation
  // can make any of them the extreme.
  Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  for (auto& c : w) {
    Vector2 s = WorldToScreenPoint(cam, c);
    lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
    hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vector2 RectTransform::ScreenCenter() const {
  Rect r = ScreenRect();
  return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

// [SECTION] utilities

Vector2 RectTransform::WorldToScreenPoint(const Camera* cam, Vector3 w) {
  if (!cam) return {w.x, w.y};
  Vector3 s = cam->WorldToScreenPoint(w);
  return {s.x, s.y};
}

// Intersects the pointer's ray with the rectangle's endless plane; its edges are not tested here.
// The outputs are written only on success.
bool RectTransform::ScreenPointToWorldPointInRectangle(const RectTransform* rt, Vector2 sp,
                                                       const Camera* cam, Vector3& world,
                                                       float* distance) {
  if (!rt) return false;
  SyncChain(rt);
  // Screen space: a ray straight into the screen from in front of every element.
  Ray ray = cam ? cam->ScreenPointToRay(sp) : Ray({sp.x, sp.y, -10000.0f}, {0, 0, 1});
  // The front faces local -z, against the screen-space ray that runs along +z.
  Vector3 n = rt->rotation() * Vector3{0, 0, -1};
  float denom = Vector3::Dot(ray.direction, n);
  // A ray almost parallel to the plane has no usable hit, and dividing by so small a value would
  // blow up.
  if (std::fabs(denom) < 1e-6f) return false;
  float t = Vector3::Dot(rt->position() - ray.origin, n) / denom;
  // The plane lies behind the ray's origin.
  if (t < 0) return false;
  world = ray.GetPoint(t);
  if (distance) *distance = t;
  return true;
}

bool RectTransform::ScreenPointToLocalPointInRectangle(const RectTransform* rt, Vector2 sp,
                                                       const Camera* cam, Vector2& local) {
  Vector3 w;
  if (!ScreenPointToWorldPointInRectangle(rt, sp, cam, w)) return false;
  Vector3 l = rt->InverseTransformPoint(w);
  local = {l.x, l.y};
  return true;
}

// Tests in the element's local units, so rotation and scale are accounted for. A null rectangle or
// a missed plane counts as outside.
bool RectTransform::RectangleContainsScreenPoint(const RectTransform* rt, Vector2 sp, const Camera* cam) {
  Vector2 l;
  if (!ScreenPointToLocalPointInRectangle(rt, sp, cam, l)) return false;
  return rt->rect().Contains(l);
}

// Bound to the setters, since writing the fields directly would skip the re-anchoring and the
// dirty mark.
REGISTER_TRANSFORM(RectTransform)
    .property("anchorMin", &RectTransform::SetAnchorMin)
    .property("anchorMax", &RectTransform::SetAnchorMax)
    .property("pivot", &RectTransform::SetPivot)
    .property("sizeDelta", &RectTransform::SetSizeDelta)
    .property("anchoredPosition", &RectTransform::SetAnchoredPosition)
    .property("anchoredPosition3D", &RectTransform::SetAnchoredPosition3D)
    .property("offsetMin", &RectTransform::SetOffsetMin)
    .property("offsetMax", &RectTransform::SetOffsetMax);

}  // namespace eng
