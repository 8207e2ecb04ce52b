/*
 * Gets a GL context in one of two ways: by adopting the one already current in SDL, or by making
 * its own through EGL without a window. Both paths check the version and record a description
 * before handing the object out. Only an offscreen context is owned: MakeCurrent and the
 * destructor do nothing for an adopted one, which must stay current and alive by other means.
 */
#include "platform/render/gl/GlContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <SDL.h>

namespace eng::gl {

namespace {

// epoxy reports 3.3 as 33. OpenGL ES is accepted from 3.0, so an ES context reporting 30 passes
// while a desktop one does not.
bool VersionAtLeast33() {
  int v = epoxy_gl_version();
  return v >= 33 || (epoxy_is_desktop_gl() == 0 && v >= 30);
}

}  // namespace

void GlContext::Describe() {
  const char* ver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* ren = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  description_ = std::string("GL ") + (ver ? ver : "?") + " / " + (ren ? ren : "?");
}

std::unique_ptr<GlContext> GlContext::FromCurrent(std::string& error) {
  // Asking GL anything without a context would abort inside epoxy, so ask SDL first.
  if (!SDL_GL_GetCurrentContext() || epoxy_gl_version() == 0) {
    error = "no current GL context (open the window first)";
    return nullptr;
  }
  if (!VersionAtLeast33()) {
    error = "GL 3.3 core is needed, the context offers " + std::to_string(epoxy_gl_version());
    return nullptr;
  }
  std::unique_ptr<GlContext> c(new GlContext());
  c->kind_ = ContextKind::Current;
  c->Describe();
  return c;
}

std::unique_ptr<GlContext> GlContext::CreateOffscreen(std::string& error) {
  if (!epoxy_has_egl()) {
    error = "libEGL is not available";
    return nullptr;
  }
  EGLDisplay dpy = EGL_NO_DISPLAY;
  // Client extensions are asked for without a display. The query may return null, which
  // std::string cannot be built from.
  const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  std::string ext = clientExt ? clientExt : "";
  bool surfaceless = false;
  if (ext.find("EGL_MESA_platform_surfaceless") != std::string::npos &&
      ext.find("EGL_EXT_platform_base") != std::string::npos) {
    dpy = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    surfaceless = dpy != EGL_NO_DISPLAY;
  }
  EGLint major = 0, minor = 0;
  if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
    // The surfaceless platform may exist but fail to initialise. The flag is cleared because the
    // config choice and the description depend on which display was used in the end.
    surfaceless = false;
    dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
      error = "no EGL display";
      return nullptr;
    }
  }
  // EGL's default API is OpenGL ES, so desktop GL must be bound before the context is created.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    eglTerminate(dpy);
    error = "EGL cannot bind desktop OpenGL";
    return nullptr;
  }
  // A surface type of 0 accepts configs whatever surfaces they support. Leaving the attribute out
  // would ask for window support.
  const EGLint cfgAttr[] = {EGL_SURFACE_TYPE, surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                            EGL_OPENGL_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
  EGLConfig cfg = nullptr;
  EGLint n = 0;
  // Finding no config is not yet a failure: with either extension below, a context can be made
  // without one.
  if (!eglChooseConfig(dpy, cfgAttr, &cfg, 1, &n) || n < 1) cfg = nullptr;
  bool noConfigOk = epoxy_has_egl_extension(dpy, "EGL_KHR_no_config_context") ||
                    epoxy_has_egl_extension(dpy, "EGL_MESA_configless_context");
  if (!cfg && !noConfigOk) {
    eglTerminate(dpy);
    error = "no EGL config for desktop OpenGL";
    return nullptr;
  }
  const EGLint ctxAttr[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext ctx = eglCreateContext(dpy, cfg ? cfg : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, ctxAttr);
  if (ctx == EGL_NO_CONTEXT) {
    eglTerminate(dpy);
    error = "EGL cannot make a GL 3.3 core context";
    return nullptr;
  }
  EGLSurface surf = EGL_NO_SURFACE;
  // Without surfaceless contexts EGL needs some surface to make the context current. This 16x16
  // one is only for that; frames are drawn into framebuffer objects.
  if (!epoxy_has_egl_extension(dpy, "EGL_KHR_surfaceless_context") && cfg) {
    const EGLint pb[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
    surf = eglCreatePbufferSurface(dpy, cfg, pb);
  }
  if (!eglMakeCurrent(dpy, surf, surf, ctx)) {
    if (surf != EGL_NO_SURFACE) eglDestroySurface(dpy, surf);
    eglDestroyContext(dpy, ctx);
    eglTerminate(dpy);
    error = "EGL cannot make the context current";
    return nullptr;
  }
  // From here the object owns the EGL handles, so the early return below releases them through the
  // destructor.
  std::unique_ptr<GlContext> c(new GlContext());
  c->kind_ = ContextKind::Offscreen;
  c->display_ = dpy;
  c->context_ = ctx;
  c->surface_ = surf;
  // The version can be checked only now, since the query needs a current context.
  if (!VersionAtLeast33()) {
    error = "GL 3.3 core is needed, EGL gave " + std::to_string(epoxy_gl_version());
    return nullptr;
  }
  c->Describe();
  c->description_ += surfaceless ? " (EGL surfaceless)" : " (EGL pbuffer)";
  return c;
}

void GlContext::MakeCurrent() {
  if (kind_ != ContextKind::Offscreen || !display_) return;
  EGLSurface surf = surface_ ? static_cast<EGLSurface>(surface_) : EGL_NO_SURFACE;
  eglMakeCurrent(static_cast<EGLDisplay>(display_), surf, surf, static_cast<EGLContext>(context_));
}

GlContext::~GlContext() {
  if (kind_ != ContextKind::Offscreen || !display_) return;
  EGLDisplay dpy = static_cast<EGLDisplay>(display_);
  // Unbinding comes first because EGL postpones destroying a context or surface while it is still
  // current.
  eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (surface_) eglDestroySurface(dpy, static_cast<EGLSurface>(surface_));
  if (context_) eglDestroyContext(dpy, static_cast<EGLContext>(context_));
  // The display stays initialised: terminating it and starting again in one process is where
  // drivers are least tested, and it is shared per process anyway.
}

}  // namespace eng::gl
