#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/image.hpp"

namespace qf {

/// How the GL context is presented.
enum class ContextKind {
  Window,     ///< an SDL2 window on the desktop
  Offscreen,  ///< no window: draws into a framebuffer object of a fixed size
};

/// Definition of a context, with defaults for a phone-shaped window.
struct ContextDesc {
  ContextKind kind = ContextKind::Window;
  std::string title = "Quillfen";
  int width = 540;
  int height = 960;
  bool resizable = true;
  bool vsync = true;
  int samples = 4;  ///< multisampling; 0 or 1 turns it off
};

/// A current OpenGL 3.3 core context. Offscreen contexts try EGL without any display server first
/// and fall back to SDL's offscreen video driver; both then draw into an internal framebuffer.
class GlContext {
public:
  /// Creates and makes current a context; throws std::runtime_error saying what failed.
  static std::unique_ptr<GlContext> create(const ContextDesc& desc);
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  /// Shows the finished frame (window) or completes its drawing (offscreen).
  void swap();
  /// Size in pixels of what the screen cameras draw into.
  void drawableSize(int& width, int& height) const;
  /// The framebuffer that stands for the screen: 0 in a window, the internal one offscreen.
  std::uint32_t screenFramebuffer() const { return screenFbo_; }
  /// Copies the current screen contents into a top-down image.
  Image readPixels() const;
  /// readPixels() written as a PNG file.
  void writePng(const std::string& path) const { readPixels().writePng(path); }

  ContextKind kind() const { return kind_; }
  /// Which way the offscreen context was made: "egl-surfaceless", "sdl-offscreen" or "sdl-window".
  const std::string& backendName() const { return backend_; }
  /// Why the offscreen context fell back to SDL; empty when it did not.
  const std::string& fallbackReason() const { return fallbackReason_; }
  /// The SDL_Window* of a window context (nullptr offscreen), for the event loop to use.
  void* nativeWindow() const { return window_; }

private:
  GlContext() = default;
  bool tryEgl(const ContextDesc& desc, std::string& why);
  bool trySdl(const ContextDesc& desc, bool offscreen, std::string& why);
  void makeFramebuffers(int width, int height, int samples);
  void destroy();

  ContextKind kind_ = ContextKind::Window;
  std::string backend_;
  std::string fallbackReason_;
  void* window_ = nullptr;      // SDL_Window*
  void* sdlContext_ = nullptr;  // SDL_GLContext
  bool sdlInited_ = false;
  void* eglDisplay_ = nullptr;
  void* eglContext_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int samples_ = 0;
  // Offscreen: drawing goes to screenFbo_ (multisampled when samples_ > 1) and is resolved into
  // resolveFbo_ before reading back.
  std::uint32_t screenFbo_ = 0;
  std::uint32_t colourRb_ = 0;
  std::uint32_t depthRb_ = 0;
  std::uint32_t resolveFbo_ = 0;
  std::uint32_t resolveRb_ = 0;
};

/// Throws std::runtime_error naming `where` when GL has recorded an error; a no-op in release builds.
void checkGlError(const char* where);

}  // namespace qf
