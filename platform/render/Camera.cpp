/*
 * Maps points between world, viewport and screen space and keeps the list of enabled cameras.
 * World points go through the camera's pose and HalfExtents to viewport coordinates, where 0 to 1
 * spans the view, and then through pixelRect to pixels; the reverse calls undo these steps in the
 * opposite order. Rays are built from the same reverse mapping. Enabling and disabling maintain
 * the shared list that main searches and current falls back on.
 */
#include "platform/render/Camera.h"

#include "platform/data/Registry.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Texture.h"
#include "platform/core/Screen.h"
#include "platform/core/EnabledList.h"

namespace eng {

namespace {

EnabledList<Camera>& Enabled() {
  // Outliving all cameras matters because ~Camera still removes itself from this list.
  static EnabledList<Camera>& v = *new EnabledList<Camera>();  // never destroyed: see Engine::Shutdown
  return v;
}

Ref<Camera>& Current() {
  static Ref<Camera> c;
  return c;
}

void Forget(Camera* c) {
  Enabled().Remove(c);
}

}  // namespace

// [SECTION] target and projection

Rect Camera::pixelRect() const {
  float tw = targetTexture ? static_cast<float>(targetTexture->width()) : static_cast<float>(Screen::width());
  float th = targetTexture ? static_cast<float>(targetTexture->height()) : static_cast<float>(Screen::height());
  // Both edges are clamped, not the width, so a rect partly outside is cut off: x -0.25 with width
  // 0.5 covers 0 to 0.25, or 200 pixels of an 800 pixel target.
  float x0 = Mathf::Clamp01(rect.x), y0 = Mathf::Clamp01(rect.y);
  float x1 = Mathf::Clamp01(rect.x + rect.width), y1 = Mathf::Clamp01(rect.y + rect.height);
  return {x0 * tw, y0 * th, std::max(0.0f, x1 - x0) * tw, std::max(0.0f, y1 - y0) * th};
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
  if (aspectOverride_ > 0) return aspectOverride_;
  Rect r = pixelRect();
  // An empty rect yields 1, which avoids a division by zero.
  return r.height > 0 ? r.width / r.height : 1.0f;
}

// Half the view's size: in world units when orthographic, at distance 1 when perspective. A 90
// degree field of view with aspect 2 gives (2, 1).
Vector2 Camera::HalfExtents() const {
  float a = aspect();
  if (orthographic) return {orthographicSize * a, orthographicSize};
  float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  return {t * a, t};
}

Matrix4x4 Camera::projectionMatrix() const {
  if (orthographic) {
    Vector2 h = HalfExtents();
    return Matrix4x4::Ortho(-h.x, h.x, -h.y, h.y, nearClipPlane, farClipPlane);
  }
  return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
  // The camera's pose without scale, with z flipped so view space looks down -z.
  Transform* t = transform();
  Vector3 p = t ? t->position() : Vector3{};
  Quaternion q = t ? t->rotation() : Quaternion{};
  return Matrix4x4::TRS(p, q, {1, 1, -1});
}

Matrix4x4 Camera::worldToCameraMatrix() const { return cameraToWorldMatrix().Inverse(); }

Vector3 Camera::forward() const {
  Transform* t = transform();
  return t ? t->forward() : Vector3{0, 0, 1};
}

// [SECTION] point mapping

Vector3 Camera::WorldToViewportPoint(Vector3 w) const {
  Transform* t = transform();
  Vector3 pos = t ? t->position() : Vector3{};
  Quaternion inv = (t ? t->rotation() : Quaternion{}).Inverse();
  // Unlike view space in the matrices, z is not flipped here. Scale is left out, as in
  // cameraToWorldMatrix.
  Vector3 local = inv * (w - pos);  // +z in front
  Vector2 h = HalfExtents();
  float d = local.z;
  float nx, ny;
  if (orthographic) {
    nx = local.x / h.x;
    ny = local.y / h.y;
  } else {
    // Same divide as the projection matrix; a point on the camera plane maps far away.
    float dd = std::fabs(d) < 1e-7f ? (d < 0 ? -1e-7f : 1e-7f) : d;
    // With half extents (1, 1), a local point (1, 0, 2) gives nx 0.5 and viewport x 0.75. Behind
    // the camera the negative depth mirrors x and y, so callers should check that z is positive.
    nx = local.x / (dd * h.x);
    ny = local.y / (dd * h.y);
  }
  return {(nx + 1) * 0.5f, (ny + 1) * 0.5f, d};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
  Transform* t = transform();
  Vector3 pos = t ? t->position() : Vector3{};
  Quaternion q = t ? t->rotation() : Quaternion{};
  Vector2 h = HalfExtents();
  float nx = v.x * 2 - 1, ny = v.y * 2 - 1;
  // v.z is depth along the view direction, not distance from the camera. In perspective the
  // offsets grow with it, so at depth 0 every viewport point lands on the camera itself.
  Vector3 local = orthographic ? Vector3{nx * h.x, ny * h.y, v.z}
                               : Vector3{nx * h.x * v.z, ny * h.y * v.z, v.z};
  return pos + q * local;
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
  Rect r = pixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
  Rect r = pixelRect();
  // An empty rect maps to 0 instead of dividing by zero.
  return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 w) const {
  return ViewportToScreenPoint(WorldToViewportPoint(w));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(s));
}

Ray Camera::ViewportPointToRay(Vector2 v) const {
  // The ray starts on the near plane, not at the camera.
  Vector3 o = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
  if (orthographic) return Ray(o, forward());
  // A second point one unit deeper on the same line of sight gives the direction, which works even
  // with a near plane of 0.
  Vector3 far = ViewportToWorldPoint({v.x, v.y, nearClipPlane + 1});
  return Ray(o, far - o);
}

Ray Camera::ScreenPointToRay(Vector2 s) const {
  Vector3 v = ScreenToViewportPoint({s.x, s.y, 0});
  return ViewportPointToRay({v.x, v.y});
}

// [SECTION] registry

Camera* Camera::main() {
  // With several tagged cameras, the first in list order wins.
  for (Camera* c : Enabled().items())
    if (c->gameObject() && c->gameObject()->CompareTag("MainCamera")) return c;
  return nullptr;
}

Camera* Camera::current() {
  // A disabled camera is passed over but stays stored, so it becomes current again once enabled.
  // Setting null goes back to main.
  if (Camera* c = Current().Get(); c && c->isActiveAndEnabled()) return c;
  return main();
}

void Camera::SetCurrent(Camera* c) { Current() = c; }

const std::vector<Camera*>& Camera::allCameras() { return Enabled().items(); }

void Camera::OnEnable() {
  Enabled().Add(this);
}

// Disable, destroy and the destructor all call Forget, so removal has to tolerate a camera that
// has already left the list.
void Camera::OnDisable() { Forget(this); }
void Camera::OnDestroy() { Forget(this); }
Camera::~Camera() { Forget(this); }

REGISTER_ENUM(CameraClearFlags, {{"Skybox", CameraClearFlags::Skybox},
                                 {"SolidColor", CameraClearFlags::SolidColor},
                                 {"Depth", CameraClearFlags::Depth},
                                 {"Nothing", CameraClearFlags::Nothing}});

REGISTER_COMPONENT(Camera)
    .field("fieldOfView", &Camera::fieldOfView)
    .field("nearClipPlane", &Camera::nearClipPlane)
    .field("farClipPlane", &Camera::farClipPlane)
    .field("orthographic", &Camera::orthographic)
    .field("orthographicSize", &Camera::orthographicSize)
    .field("clearFlags", &Camera::clearFlags)
    .field("backgroundColor", &Camera::backgroundColor)
    .field("depth", &Camera::depth)
    .field("cullingMask", &Camera::cullingMask)
    .field("rect", &Camera::rect)
    .field("targetTexture", &Camera::targetTexture)
    .property("aspect", &Camera::SetAspect);

}  // namespace eng
