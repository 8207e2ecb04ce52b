#pragma once

namespace eng {

// How a canvas reaches the screen. Screen-space canvases (overlay, and camera, which is laid out
// the same way here) cover the screen in pixels; world-space canvases sit in the scene.
enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

}  // namespace eng
