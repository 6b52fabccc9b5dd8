#pragma once
// The desktop's display: an SDL2 window, or an offscreen surface (EGL without any display
// server first, SDL's offscreen video driver as the fallback) drawing into a framebuffer.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/backend/backend.hpp"

namespace qf {

class DesktopDisplay final : public Display {
public:
    /// Creates and makes current a context; throws std::runtime_error saying what failed.
    static std::unique_ptr<DesktopDisplay> create(const DisplayDesc& desc);
    ~DesktopDisplay() override;
    DesktopDisplay(const DesktopDisplay&) = delete;
    DesktopDisplay& operator=(const DesktopDisplay&) = delete;

    DisplayEvents pumpEvents(InputFeed& input) override;
    void drawableSize(int& width, int& height) const override;
    std::uint32_t screenFramebuffer() const override { return screenFbo_; }
    void swap() override;
    Image readPixels() const override;
    std::string_view kind() const override { return backend_; }
    /// Why the offscreen context fell back to SDL; empty when it did not.
    const std::string& fallbackReason() const { return fallbackReason_; }

private:
    DesktopDisplay() = default;
    bool tryEgl(const DisplayDesc& desc, std::string& why);
    bool trySdl(const DisplayDesc& desc, bool offscreen, std::string& why);
    void makeFramebuffers(int width, int height, int samples);
    void destroy();

    bool offscreen_ = false;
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
    // The touch: a held left mouse button, or the first finger down.
    bool mouseDown_ = false;
    long long finger_ = -1;
    bool hidden_ = false;
};

}  // namespace qf
