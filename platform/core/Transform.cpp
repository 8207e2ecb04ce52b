/*
 * Keeps an object's local pose and derives its world pose from the parent chain. Setters write
 * local values and call MarkDirty, which flags the subtree, bumps versions and queues watched
 * transforms; world getters call Refresh, which recomputes from the nearest clean ancestor
 * downwards. World setters first convert into the parent's space, so only local values are ever
 * the source. The tree itself lives in GameObject and Scene, and the hierarchy methods here look
 * it up or rearrange it there.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace eng {

namespace {
// Never destroyed: transforms freed during static destruction may still leave it.
std::vector<Transform*>& WatchedMoves() {
  static auto* list = new std::vector<Transform*>();
  return *list;
}
}  // namespace

Transform::~Transform() { Unqueue(); }

void Transform::Unqueue() {
  // The flag mirrors membership of the shared list, so destroying a transform that is not queued
  // skips the linear search.
  if (!watchQueued_) return;
  watchQueued_ = false;
  auto it = std::find(WatchedMoves().begin(), WatchedMoves().end(), this);
  if (it != WatchedMoves().end()) WatchedMoves().erase(it);
}

void Transform::TakeWatchedMoves(std::vector<Transform*>& out) {
  out.clear();
  // The swap empties the shared list and gives it the caller's old buffer, so a caller that passes
  // the same vector each time saves allocations.
  out.swap(WatchedMoves());
  for (Transform* t : out) t->watchQueued_ = false;
}

void Transform::MarkDirty() {
  // Version, watch queue and UI epoch are handled before the early return below, so a second
  // change to a node that is still dirty is reported too.
  ++version_;
  if (watch_ && !watchQueued_) {
    watchQueued_ = true;
    WatchedMoves().push_back(this);
  }
  if (rectPose_) ++rectPoseEpoch_;
  // A dirty node's whole subtree is dirty already: refreshing a child refreshes its parents.
  if (dirty_) return;
  dirty_ = true;
  if (!gameObject()) return;
  for (auto& ch : gameObject()->children()) ch->transform()->MarkDirty();
}

void Transform::Refresh() const {
  if (!dirty_) return;
  Transform* p = parent();
  if (p) {
    p->Refresh();
    worldRot_ = (p->worldRot_ * localRot_).Normalized();
    // Scales multiply per axis without regard to rotation. With a parent scale of (2,1,1) and a
    // child turned 90 degrees about z, this gives (2,1,1), although the matrix stretches the
    // child's y axis; world_ holds the true shape.
    worldScale_ = Vector3::Scale(p->worldScale_, localScale_);
    world_ = p->world_ * Matrix4x4::TRS(localPos_, localRot_, localScale_);
    // Elements 12 to 14 are the matrix's translation, so the position includes the parent's
    // rotation and scale.
    worldPos_ = {world_.m[12], world_.m[13], world_.m[14]};
  } else {
    worldRot_ = localRot_;
    worldScale_ = localScale_;
    worldPos_ = localPos_;
    world_ = Matrix4x4::TRS(localPos_, localRot_, localScale_);
  }
  dirty_ = false;
}

void Transform::SetLocalPosition(Vector3 p) {
  localPos_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(Quaternion q) {
  localRot_ = q.Normalized();
  MarkDirty();
}
void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  MarkDirty();
}

Vector3 Transform::position() const {
  Refresh();
  return worldPos_;
}
Quaternion Transform::rotation() const {
  Refresh();
  return worldRot_;
}
Vector3 Transform::lossyScale() const {
  Refresh();
  return worldScale_;
}
const Matrix4x4& Transform::localToWorldMatrix() const {
  Refresh();
  return world_;
}

void Transform::SetPosition(Vector3 p) {
  Transform* par = parent();
  localPos_ = par ? par->InverseTransformPoint(p) : p;
  MarkDirty();
}

void Transform::SetRotation(Quaternion q) {
  Transform* par = parent();
  // World rotation is parent times local, so the inverse parent rotation goes on the left to leave
  // the local part.
  localRot_ = (par ? par->rotation().Inverse() * q : q).Normalized();
  MarkDirty();
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
  // Exact for rotation and non-zero scale without the cost of a full inverse.
  Refresh();
  Vector3 d = worldRot_.Inverse() * (p - worldPos_);
  // An axis with almost no scale gives 0 instead of an infinite coordinate. With no rotation,
  // origin (1,0,0) and scale 2, the point (5,0,0) becomes (4,0,0) and then (2,0,0).
  auto inv = [](float s) { return std::fabs(s) > 1e-9f ? 1.0f / s : 0.0f; };
  return {d.x * inv(worldScale_.x), d.y * inv(worldScale_.y), d.z * inv(worldScale_.z)};
}

// A local step is turned by the rotation but not scaled, so its length is in world units either
// way.
void Transform::Translate(Vector3 d, bool worldSpace) {
  if (worldSpace)
    SetPosition(position() + d);
  else
    SetPosition(position() + TransformDirection(d));
}

void Transform::Rotate(Vector3 e, bool worldSpace) {
  Quaternion q = Quaternion::Euler(e);
  if (worldSpace)
    SetRotation(q * rotation());
  else
    SetLocalRotation(localRot_ * q);
}

void Transform::LookAt(Vector3 p, Vector3 up) {
  Vector3 f = p - position();
  // Closer than a millionth of a unit there is no usable direction, so the rotation stays as it
  // is.
  if (f.SqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(f, up));
}

Transform* Transform::parent() const {
  GameObject* p = gameObject() ? gameObject()->parentObject() : nullptr;
  return p ? p->transform() : nullptr;
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent()) t = t->parent();
  return const_cast<Transform*>(t);
}

int Transform::childCount() const { return static_cast<int>(gameObject()->children().size()); }

Transform* Transform::GetChild(int i) const {
  auto& ch = gameObject()->children();
  if (i < 0 || i >= static_cast<int>(ch.size())) return nullptr;
  return ch[i]->transform();
}

// Walks one name per round: "a/b" looks up "a", then "b" below it. An empty path returns this
// transform, and a missing name ends the walk with null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    GameObject* next = cur->gameObject()->FindChild(part);
    cur = next ? next->transform() : nullptr;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* t) const {
  for (const Transform* c = this; c; c = c->parent())
    if (c == t) return true;
  return false;
}

void Transform::SetParent(Transform* p, bool keepWorldPose) {
  GameObject* go = gameObject();
  if (p == parent()) return;
  if (p && p->IsChildOf(this)) return;  // would make a cycle
  // The world pose has to be read before Detach, because afterwards the parent chain it depends on
  // is gone.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  Scene* sc = go->scene();
  std::unique_ptr<GameObject> self = go->Detach();
  go->Attach(std::move(self), p ? p->gameObject() : nullptr, sc, -1);
  if (keepWorldPose) {
    Transform* np = parent();
    if (np) {
      localPos_ = np->InverseTransformPoint(wp);
      localRot_ = (np->rotation().Inverse() * wr).Normalized();
      Vector3 ps = np->lossyScale();
      // World scale 6 under a parent scale of 2 gives local 3; under a parent scale near zero the
      // world value is kept undivided.
      auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
      localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    } else {
      localPos_ = wp;
      localRot_ = wr;
      localScale_ = ws;
    }
  }
  // The local fields were written directly, so the cached world values are flagged here, before
  // the hook can read them.
  MarkDirty();
  OnParentChanged(keepWorldPose);
}

int Transform::GetSiblingIndex() const {
  GameObject* go = gameObject();
  const auto& list = go->parentObject() ? go->parentObject()->children() : go->scene()->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == go) return static_cast<int>(i);
  return -1;
}

void Transform::SetSiblingIndex(int i) {
  GameObject* go = gameObject();
  auto& list = go->parentObject() ? go->parentObject()->children_ : go->scene()->roots_;
  int cur = GetSiblingIndex();
  if (cur < 0) return;
  // The clamp lets callers pass any index; SetAsLastSibling relies on it with its huge number.
  i = std::clamp(i, 0, static_cast<int>(list.size()) - 1);
  if (i == cur) return;
  if (go->parentObject()) go->parentObject()->ChildrenChanged();
  auto item = std::move(list[cur]);
  list.erase(list.begin() + cur);
  // The index counts places after the removal: moving A to 2 in A,B,C,D leaves B,C,D and then
  // B,C,A,D, so the item ends up exactly at i.
  list.insert(list.begin() + i, std::move(item));
  OnSiblingIndexChanged();
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Each reparenting takes the child out of the list, so the first one is taken until none is left
// instead of iterating over a list that changes.
void Transform::DetachChildren() {
  while (childCount() > 0) GetChild(0)->SetParent(nullptr, true);
}

}  // namespace eng
