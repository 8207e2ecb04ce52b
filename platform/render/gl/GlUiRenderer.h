#pragma once
// Draws UiDrawLists: screen canvases and the frame readout in pixels, world canvases and world
// texts through a camera. Alpha-blended, in list order, one GL draw per command.
#include <epoxy/gl.h>

#include "platform/core/Math.h"
#include "platform/render/gl/GlShader.h"

namespace eng {
class UiDrawList;
}

namespace eng::gl {

class GlResources;

class GlUiRenderer {
 public:
  bool Init(std::string& error);
  ~GlUiRenderer();

  // Draws `list` with `mvp`. Clip rectangles are in screen units; `screenToTarget` scales them
  // to the bound target's pixels. With `depthTest` the scene's depth hides what is behind.
  // Returns the number of draw calls.
  int Draw(const UiDrawList& list, const Matrix4x4& mvp, GlResources& res, float screenToTargetX,
           float screenToTargetY, bool depthTest);

 private:
  GlShader shader_;
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  size_t vboBytes_ = 0, iboBytes_ = 0;
};

}  // namespace eng::gl
