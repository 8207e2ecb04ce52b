#pragma once
// Position, rotation and scale of an object, local to its parent. World values are derived on
// demand and cached behind a dirty flag that a local change sets on the whole subtree.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace eng {

class Transform : public Component {
 public:
  ~Transform() override;
  const char* TypeName() const override { return "Transform"; }

  Vector3 localPosition() const { return localPos_; }
  Quaternion localRotation() const { return localRot_; }
  Vector3 localScale() const { return localScale_; }
  void SetLocalPosition(Vector3 p);
  void SetLocalRotation(Quaternion q);
  void SetLocalScale(Vector3 s);
  Vector3 localEulerAngles() const { return localRot_.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  void SetPosition(Vector3 p);
  void SetRotation(Quaternion q);
  void SetPositionAndRotation(Vector3 p, Quaternion q);
  Vector3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }

  Vector3 forward() const { return rotation() * Vector3{0, 0, 1}; }
  Vector3 right() const { return rotation() * Vector3{1, 0, 0}; }
  Vector3 up() const { return rotation() * Vector3{0, 1, 0}; }

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
  Vector3 TransformPoint(Vector3 p) const;
  Vector3 InverseTransformPoint(Vector3 p) const;
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return rotation().Inverse() * d; }
  Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }

  void Translate(Vector3 d, bool worldSpace = false);
  void Rotate(Vector3 eulerDeg, bool worldSpace = false);
  void LookAt(Vector3 worldPoint, Vector3 up = {0, 1, 0});

  // Hierarchy. keepWorldPose keeps the world position, rotation and scale.
  Transform* parent() const;
  void SetParent(Transform* p, bool keepWorldPose = true);
  Transform* root() const;
  int childCount() const;
  Transform* GetChild(int i) const;
  // A child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* t) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int i);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  void DetachChildren();

  // Bumped whenever the world pose may have changed (own or an ancestor's change).
  uint32_t version() const { return version_; }
  // Change notification for one watcher (the physics world): a transform given a watch tag goes
  // on a shared list when its version is bumped, once until the list is taken.
  void SetWatch(void* tag) { watch_ = tag; }
  void* watch() const { return watch_; }
  // Hands over the transforms queued since the last call (`out` is cleared first); each can be
  // queued again from now on.
  static void TakeWatchedMoves(std::vector<Transform*>& out);

  // Bumped whenever the world pose of any UI rectangle may have changed (UI hit-test caches).
  static uint64_t rectPoseEpoch() { return rectPoseEpoch_; }

 protected:
  // UI rectangles set this, so their moves bump rectPoseEpoch.
  bool rectPose_ = false;
  // Called after SetParent moved this transform (UI rectangles re-anchor themselves here).
  virtual void OnParentChanged(bool keptWorldPose) {}
  // Called after SetSiblingIndex changed this transform's place among its siblings.
  virtual void OnSiblingIndexChanged() {}

 private:
  friend class GameObject;
  void MarkDirty();
  void Unqueue();
  void Refresh() const;

  Vector3 localPos_;
  Quaternion localRot_;
  Vector3 localScale_{1, 1, 1};
  mutable bool dirty_ = true;
  mutable Matrix4x4 world_;
  mutable Vector3 worldPos_;
  mutable Quaternion worldRot_;
  mutable Vector3 worldScale_{1, 1, 1};
  uint32_t version_ = 1;
  bool watchQueued_ = false;
  void* watch_ = nullptr;
  static inline uint64_t rectPoseEpoch_ = 1;
};

}  // namespace eng
