#pragma once
// An OpenGL 3.3 core context: the one the window made current, or an offscreen one through EGL
// (Mesa's surfaceless platform, else a pbuffer on the default display), so screenshots work
// with no display at all. Functions are reached through libepoxy.
#include <memory>
#include <string>

namespace eng::gl {

enum class ContextKind { Current, Offscreen };

class GlContext {
 public:
  // Wraps the context current on this thread (made by the window); nullptr when none is.
  static std::unique_ptr<GlContext> FromCurrent(std::string& error);
  // Makes and binds an offscreen context; nullptr with `error` when EGL cannot.
  static std::unique_ptr<GlContext> CreateOffscreen(std::string& error);
  ~GlContext();

  ContextKind kind() const { return kind_; }
  // Binds an offscreen context again (another may have been made current since); the window's
  // context is left to the window.
  void MakeCurrent();
  // True when drawing to framebuffer 0 reaches a window.
  bool hasWindow() const { return kind_ == ContextKind::Current; }
  const std::string& description() const { return description_; }

 private:
  GlContext() = default;
  void Describe();
  ContextKind kind_ = ContextKind::Current;
  void* display_ = nullptr;
  void* context_ = nullptr;
  void* surface_ = nullptr;
  std::string description_;
};

}  // namespace eng::gl
