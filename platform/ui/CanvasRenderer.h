#pragma once
// Turns the UI (canvases with images, raw images and texts) into draw lists for the frame
// builder, which it installs itself into (render draws them, ui makes them): screen-space
// canvases into one list in screen pixels, world-space canvases into one in world units. Runs
// the canvas layout pass first. Pure CPU work, so tests can check the geometry headless.
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/UiDrawList.h"

namespace eng {

class Canvas;
class Image;
class Text;

class CanvasRenderer {
 public:
  // Every enabled root canvas, in draw order (both lists are cleared first).
  static void Build(UiDrawList& screen, UiDrawList& world);
  // One root canvas tree into `out` (screen pixels for screen space, else world units).
  static void BuildCanvas(Canvas& root, UiDrawList& out);

  // The triangles of an image in its local units (three points per triangle), with texture
  // coordinates: whole, sliced, tiled or filled.
  static void ImageTriangles(const Image& img, float referencePixelsPerUnit, std::vector<Vector2>& pos,
                             std::vector<Vector2>& uv);
  // Glyph raster pixels per canvas unit used for a canvas's texts.
  static float TextPixelsPerUnit(const Canvas& root);
};

}  // namespace eng
