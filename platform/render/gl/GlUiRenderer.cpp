/*
 * Uploads a UI draw list into one vertex and one index buffer and issues a draw for each command
 * that has indices. Init must succeed before Draw, since it builds the shader and records the
 * vertex layout in the vertex array. Draw leaves blending on, culling off and the depth test as
 * chosen.
 */
#include "platform/render/gl/GlUiRenderer.h"

#include <cmath>
#include <cstddef>

#include "platform/render/UiDrawList.h"
#include "platform/render/gl/GlResources.h"
#include "platform/render/gl/GlShaders.h"

namespace eng::gl {

bool GlUiRenderer::Init(std::string& error) {
  if (!shader_.Build("ui", shaders::kUiVs, shaders::kUiFs, error)) return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The vertex array remembers this index buffer binding, so it must be made while vao_ is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  const GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(4);
  // Four bytes starting at r, normalised: 255 reaches the shader as 1.0.
  glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UiVertex, r)));
  glBindVertexArray(0);
  return true;
}

GlUiRenderer::~GlUiRenderer() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
}

int GlUiRenderer::Draw(const UiDrawList& list, const Matrix4x4& mvp, GlResources& res, float sx, float sy,
                       bool depthTest) {
  if (list.empty()) return 0;
  // Upload textures before binding our buffers: uploads may bind other objects.
  for (const UiDrawCmd& c : list.commands) res.Use(c.texture);

  glBindVertexArray(vao_);
  size_t vb = list.vertices.size() * sizeof(UiVertex), ib = list.indices.size() * sizeof(uint32_t);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Grows by half as much again: a list of 1000 bytes allocates 1500, so a later one of 1400 fits
  // without a new allocation.
  if (vb > vboBytes_) {
    vboBytes_ = vb * 3 / 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), list.vertices.data());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  if (ib > iboBytes_) {
    iboBytes_ = ib * 3 / 2;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(iboBytes_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), list.indices.data());

  shader_.Use();
  glUniformMatrix4fv(shader_.Loc("uMvp"), 1, GL_FALSE, mvp.m);
  glUniform1i(shader_.Loc("uTex"), 0);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  if (depthTest) glEnable(GL_DEPTH_TEST);
  else glDisable(GL_DEPTH_TEST);
  int calls = 0;
  bool scissorOn = false;
  for (const UiDrawCmd& c : list.commands) {
    if (c.indexCount == 0) continue;
    if (c.clip) {
      // Rounds outward so that partly covered pixels stay visible: x 10.4 and width 5.2 at scale 1
      // give 10 to 16.
      GLint x = static_cast<GLint>(std::floor(c.clipRect.x * sx)), y = static_cast<GLint>(std::floor(c.clipRect.y * sy));
      GLint x1 = static_cast<GLint>(std::ceil((c.clipRect.x + c.clipRect.width) * sx));
      GLint y1 = static_cast<GLint>(std::ceil((c.clipRect.y + c.clipRect.height) * sy));
      glEnable(GL_SCISSOR_TEST);
      // A negative size is a GL error, so an inverted rectangle becomes an empty one.
      glScissor(x, y, std::max(0, x1 - x), std::max(0, y1 - y));
      scissorOn = true;
    } else if (scissorOn) {
      glDisable(GL_SCISSOR_TEST);
      scissorOn = false;
    }
    glBindTexture(GL_TEXTURE_2D, res.Use(c.texture));
    // The last argument is a byte offset into the bound index buffer: firstIndex 6 means byte 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(c.firstIndex) * sizeof(uint32_t)));
    ++calls;
  }
  if (scissorOn) glDisable(GL_SCISSOR_TEST);
  // Clearing depth obeys this mask too, so leaving it off would keep old depth in the next frame.
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  return calls;
}

}  // namespace eng::gl
