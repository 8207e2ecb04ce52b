#pragma once
// One linked GLSL program with cached uniform locations. Sources are written without a version
// line; the prelude for desktop GL 3.3 core (or GLES 3.0) is added here, so the same text
// serves both.
#include <string>
#include <unordered_map>

#include <epoxy/gl.h>

namespace eng::gl {

class GlShader {
 public:
  GlShader() = default;
  GlShader(const GlShader&) = delete;
  GlShader& operator=(const GlShader&) = delete;
  ~GlShader();

  // Compiles and links; false with the driver's log in `error`. `defines` lines go after the
  // prelude ("#define SHADOWS 1\n").
  bool Build(const char* name, const char* vertex, const char* fragment, std::string& error,
             const std::string& defines = "");
  void Use() const { glUseProgram(id_); }
  // Location of a uniform (-1 when the program has none: setting it is then a no-op).
  GLint Loc(const char* uniform);
  GLuint id() const { return id_; }

 private:
  GLuint id_ = 0;
  std::unordered_map<const char*, GLint> locs_;  // keyed by the literal's address
};

}  // namespace eng::gl
