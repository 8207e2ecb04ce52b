#pragma once
// A view into the world: projection, the mapping between world, viewport and screen points, and
// the registry of enabled cameras (main, current). The renderer draws through it; everything
// here is plain math, so headless runs and tests use the same answers as the window.
//
// Conventions: screen points are pixels with the origin at the bottom-left; viewport points are
// 0..1 over the camera's rect; the z of a screen or viewport point is the distance in world
// units in front of the camera. View space looks down -z (OpenGL), the camera's forward is +z.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ray.h"
#include "platform/data/LayerMask.h"
#include "platform/core/Rect.h"

namespace eng {

class Texture;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
  VOSTREL_COMPONENT(Camera)

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view height in world units
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.192f, 0.302f, 0.475f, 1};
  float depth = 0;              // cameras draw in ascending depth
  LayerMask cullingMask{-1};   // layers drawn
  Rect rect{0, 0, 1, 1};        // normalised viewport on the target
  Texture* targetTexture = nullptr;  // render target; nullptr draws to the screen

  // Width over height: set explicitly, or from the target (texture or screen) and rect.
  float aspect() const;
  void SetAspect(float a) { aspectOverride_ = a; }
  void ResetAspect() { aspectOverride_ = 0; }
  // The camera's rect on its target, in pixels.
  Rect pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;

  Matrix4x4 projectionMatrix() const;
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const;
  Vector3 forward() const;

  // World point to screen pixels (z = distance in front; negative when behind the camera).
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  // Screen pixels plus a distance z in front of the camera to the world point there.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  // A ray from the near plane through the screen (or viewport) point.
  Ray ScreenPointToRay(Vector2 screen) const;
  Ray ScreenPointToRay(Vector3 screen) const { return ScreenPointToRay(Vector2{screen.x, screen.y}); }
  Ray ViewportPointToRay(Vector2 viewport) const;

  // The first enabled camera tagged "MainCamera", or nullptr.
  static Camera* main();
  // The camera being drawn now (set by the renderer); main() when none is.
  static Camera* current();
  static void SetCurrent(Camera* c);
  // Enabled cameras in the order they were enabled.
  static const std::vector<Camera*>& allCameras();
  static int allCamerasCount() { return static_cast<int>(allCameras().size()); }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~Camera() override;

 private:
  // Half extents of the view at distance 1 (perspective) or in total (orthographic).
  Vector2 HalfExtents() const;
  float aspectOverride_ = 0;
};

}  // namespace eng
