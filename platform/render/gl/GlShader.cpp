/*
 * Turns GLSL text into a linked program and remembers where its uniforms sit. Build puts the
 * version prelude and the caller's defines before both sources, compiles them, links, and replaces
 * the held program only once everything has succeeded. Loc then asks the driver once per name. All
 * of it needs a current GL context.
 */
#include "platform/render/gl/GlShader.h"

#include <algorithm>
#include <vector>

namespace eng::gl {

namespace {

// GLSL wants the version line first, so defines go after this. ES fragment shaders have no default
// precision for float or sampler2DShadow, hence the extra lines.
std::string Prelude() {
  if (epoxy_is_desktop_gl()) return "#version 330 core\n";
  return "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
}

GLuint Compile(GLenum kind, const std::string& src, std::string& log) {
  GLuint s = glCreateShader(kind);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint n = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
    // At least one zeroed byte, so an empty log still reads as a valid empty string.
    std::vector<char> buf(static_cast<size_t>(std::max(n, 1)));
    glGetShaderInfoLog(s, n, nullptr, buf.data());
    log = buf.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GlShader::~GlShader() {
  if (id_) glDeleteProgram(id_);
}

bool GlShader::Build(const char* name, const char* vs, const char* fs, std::string& error,
                     const std::string& defines) {
  std::string head = Prelude() + defines;
  std::string log;
  GLuint v = Compile(GL_VERTEX_SHADER, head + vs, log);
  if (!v) {
    error = std::string(name) + " vertex shader: " + log;
    return false;
  }
  GLuint f = Compile(GL_FRAGMENT_SHADER, head + fs, log);
  if (!f) {
    glDeleteShader(v);
    error = std::string(name) + " fragment shader: " + log;
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  // Attribute slots are fixed so every program reads the same vertex layouts.
  glBindAttribLocation(p, 0, "aPos");
  glBindAttribLocation(p, 1, "aNormal");
  glBindAttribLocation(p, 2, "aUv");
  glBindAttribLocation(p, 3, "aSmooth");
  glBindAttribLocation(p, 4, "aColor");
  // The attribute bindings above take effect only at this link; a layout(location) in the source
  // overrides them.
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint n = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &n);
    std::vector<char> buf(static_cast<size_t>(std::max(n, 1)));
    glGetProgramInfoLog(p, n, nullptr, buf.data());
    error = std::string(name) + " link: " + buf.data();
    glDeleteProgram(p);
    return false;
  }
  // A failed rebuild returned earlier, leaving the old program and its locations usable. Locations
  // belong to one link, so the cache is emptied with the swap.
  if (id_) glDeleteProgram(id_);
  id_ = p;
  locs_.clear();
  return true;
}

GLint GlShader::Loc(const char* u) {
  auto it = locs_.find(u);
  if (it != locs_.end()) return it->second;
  GLint l = glGetUniformLocation(id_, u);
  locs_.emplace(u, l);
  return l;
}

}  // namespace eng::gl
