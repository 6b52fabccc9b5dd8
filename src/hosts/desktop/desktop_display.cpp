/*
 * Opens an OpenGL 3.3 core context in an SDL window or offscreen, and feeds window events to the
 * game's input. create() picks the path: a window goes straight to trySdl(), while offscreen tries
 * tryEgl() first and SDL's hidden window second. Both offscreen paths end in makeFramebuffers(),
 * whose buffers replace the screen for drawing and reading back; with a window those ids stay 0,
 * the default framebuffer. Handles are kept in members as set-up advances, so destroy() can
 * release a partial one.
 */
#include "hosts/desktop/desktop_display.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/backend/keys.hpp"
#include "platform/render/gl.hpp"
#include "platform/render/image.hpp"

namespace qf {

namespace {

// Mesa's software drivers: llvmpipe, softpipe, and the swrast fallback.
bool softwareRasteriser() {
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") || std::strstr(name, "swrast"));
}

// Letters and digits have SDL codes equal to their ASCII characters, so they serve as
// one-character names. F keys are named by offset: SDLK_F5 becomes "f5".
std::optional<Key> keyFromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return keyFromName(std::string(1, static_cast<char>(k)));
    if (k >= SDLK_0 && k <= SDLK_9) return keyFromName(std::string(1, static_cast<char>(k)));
    if (k >= SDLK_F1 && k <= SDLK_F12) return keyFromName("f" + std::to_string(k - SDLK_F1 + 1));
    // SDL numbers keypad 1 to 9 in a row with 0 after 9, so 0 sits in the table below.
    // Key::Keypad1 to Keypad9 must be consecutive too: keypad 3 gives Keypad1 + 2.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<Key>(static_cast<int>(Key::Keypad1) + (k - SDLK_KP_1));
    static constexpr std::pair<SDL_Keycode, Key> named[] = {
        {SDLK_SPACE, Key::Space},
        {SDLK_RETURN, Key::Enter},
        {SDLK_ESCAPE, Key::Escape},
        {SDLK_TAB, Key::Tab},
        {SDLK_BACKSPACE, Key::Backspace},
        {SDLK_DELETE, Key::Delete},
        {SDLK_INSERT, Key::Insert},
        {SDLK_HOME, Key::Home},
        {SDLK_END, Key::End},
        {SDLK_PAGEUP, Key::PageUp},
        {SDLK_PAGEDOWN, Key::PageDown},
        {SDLK_LSHIFT, Key::LeftShift},
        {SDLK_RSHIFT, Key::RightShift},
        {SDLK_LCTRL, Key::LeftCtrl},
        {SDLK_RCTRL, Key::RightCtrl},
        {SDLK_LALT, Key::LeftAlt},
        {SDLK_RALT, Key::RightAlt},
        {SDLK_UP, Key::Up},
        {SDLK_DOWN, Key::Down},
        {SDLK_LEFT, Key::Left},
        {SDLK_RIGHT, Key::Right},
        {SDLK_MINUS, Key::Minus},
        {SDLK_EQUALS, Key::Equals},
        {SDLK_COMMA, Key::Comma},
        {SDLK_PERIOD, Key::Period},
        {SDLK_SLASH, Key::Slash},
        {SDLK_QUOTE, Key::Apostrophe},
        {SDLK_SEMICOLON, Key::Semicolon},
        {SDLK_LEFTBRACKET, Key::LeftBracket},
        {SDLK_RIGHTBRACKET, Key::RightBracket},
        {SDLK_BACKSLASH, Key::Backslash},
        {SDLK_BACKQUOTE, Key::Grave},
        {SDLK_KP_0, Key::Keypad0},
        {SDLK_KP_PERIOD, Key::KeypadPeriod},
        {SDLK_KP_PLUS, Key::KeypadPlus},
        {SDLK_KP_MINUS, Key::KeypadMinus},
        {SDLK_KP_MULTIPLY, Key::KeypadMultiply},
        {SDLK_KP_DIVIDE, Key::KeypadDivide},
        {SDLK_KP_ENTER, Key::KeypadEnter},
    };
    for (const auto& [code, key] : named)
        if (code == k) return key;
    return std::nullopt;
}

}  // namespace

// Drains SDL's queue into input and returns what concerns the window. closed and suspending hold
// for this call only, while mouseDown_, finger_ and hidden_ carry over, since a press and its
// release may arrive in different calls.
DisplayEvents DesktopDisplay::pumpEvents(InputFeed& input) {
    DisplayEvents events;
    if (!window_ || offscreen_) return events;
    int w = 0, h = 0;
    drawableSize(w, h);
    SDL_Window* window = static_cast<SDL_Window*>(window_);
    int ww = w, wh = h;
    SDL_GetWindowSize(window, &ww, &wh);
    // Window coordinates are top-down in points; the game's are bottom-up in pixels.
    auto toScreen = [&](float x, float y) {
        // With an 800x600 window and a 1600x1200 drawable, a click at (100, 50) becomes (200,
        // 1100). A zero window size gives a scale of 1 instead of a division by zero.
        const float sx = ww > 0 ? float(w) / float(ww) : 1.f, sy = wh > 0 ? float(h) / float(wh) : 1.f;
        return Vec2{x * sx, float(h) - y * sy};
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                events.closed = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
                    hidden_ = true;
                if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
                    hidden_ = false;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                events.suspending = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                // SDL also turns touches into mouse events marked SDL_TOUCH_MOUSEID. The finger
                // cases below handle touches, so taking these too would report one touch twice.
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    mouseDown_ = true;
                    input.touchDown(toScreen(float(e.button.x), float(e.button.y)));
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                if (mouseDown_)
                    input.touchMove(toScreen(float(e.motion.x), float(e.motion.y)));
                else
                    input.pointerMove(toScreen(float(e.motion.x), float(e.motion.y)));
                break;
            case SDL_MOUSEWHEEL:
                if (e.wheel.which != SDL_TOUCH_MOUSEID) input.wheel(e.wheel.preciseY);
                break;
            case SDL_TEXTINPUT:
                input.textTyped(e.text.text);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                    mouseDown_ = false;
                    input.touchUp();
                }
                break;
            // Touch screens: the first finger is the primary pointer.
            case SDL_FINGERDOWN:
                // finger_ is -1 while no finger leads. A second finger does not move the pointer,
                // and if the first lifts, those still down do not take over; the next new touch
                // does.
                if (finger_ < 0) {
                    finger_ = static_cast<long long>(e.tfinger.fingerId);
                    // Finger positions are fractions of the window, so they scale by the drawable
                    // size directly: y 0.25 at height 1200 gives 900 from the bottom.
                    input.touchDown({e.tfinger.x * float(w), float(h) - e.tfinger.y * float(h)});
                }
                input.fingersDown(SDL_GetNumTouchFingers(e.tfinger.touchId));
                break;
            case SDL_FINGERMOTION:
                if (finger_ == static_cast<long long>(e.tfinger.fingerId))
                    input.touchMove({e.tfinger.x * float(w), float(h) - e.tfinger.y * float(h)});
                break;
            case SDL_FINGERUP:
                if (finger_ == static_cast<long long>(e.tfinger.fingerId)) {
                    finger_ = -1;
                    input.touchUp();
                }
                break;
            case SDL_KEYDOWN:
                // A held key makes SDL repeat the key-down event; only the first counts as a
                // press.
                if (!e.key.repeat)
                    if (auto k = keyFromSdl(e.key.keysym.sym)) input.keyDown(*k);
                break;
            case SDL_KEYUP:
                if (auto k = keyFromSdl(e.key.keysym.sym)) input.keyUp(*k);
                break;
            default:
                break;
        }
    }
    events.hidden = hidden_;
    return events;
}

// The unique_ptr owns the half-built object from the start, so a throw below still runs destroy()
// through the destructor. An error thrown by makeFramebuffers() leaves here directly, without
// trying the SDL fallback.
std::unique_ptr<DesktopDisplay> DesktopDisplay::create(const DisplayDesc& desc) {
    if (desc.width <= 0 || desc.height <= 0) {
        throw std::runtime_error("display: size " + std::to_string(desc.width) + "x" + std::to_string(desc.height) +
                                 " is not positive");
    }
    std::unique_ptr<DesktopDisplay> ctx(new DesktopDisplay());
    ctx->offscreen_ = desc.offscreen;
    std::string why;
    if (!desc.offscreen) {
        if (!ctx->trySdl(desc, false, why)) throw std::runtime_error("display: window: " + why);
        return ctx;
    }
    std::string eglWhy;
    if (ctx->tryEgl(desc, eglWhy)) return ctx;
    // A failed EGL try can leave an initialised display or a context behind, which must go before
    // SDL makes its own. destroy() resets the handles, so the object can be reused.
    ctx->destroy();
    if (ctx->trySdl(desc, true, why)) {
        ctx->fallbackReason_ = "EGL surfaceless: " + eglWhy;
        return ctx;
    }
    throw std::runtime_error("display: offscreen: EGL surfaceless failed (" + eglWhy + "), SDL offscreen failed (" +
                             why + ")");
}

DesktopDisplay::~DesktopDisplay() { destroy(); }

// Makes a context without a surface. On failure it returns false with the failed step in why and
// leaves cleaning up to the caller.
bool DesktopDisplay::tryEgl(const DisplayDesc& desc, std::string& why) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        why = "eglGetPlatformDisplayEXT is missing";
        return false;
    }
    EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy == EGL_NO_DISPLAY) {
        why = "no surfaceless display";
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(dpy, &major, &minor)) {
        why = "eglInitialize failed";
        return false;
    }
    eglDisplay_ = dpy;
    // Surface type 0: we never make a surface, and the default (window) matches no surfaceless config.
    const EGLint configAttribs[] = {
        EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
        EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count is checked as well.
    if (!eglChooseConfig(dpy, configAttribs, &config, 1, &count) || count == 0) {
        why = "no EGL config for desktop OpenGL";
        return false;
    }
    // EGL's current API is OpenGL ES by default; without this call eglCreateContext would not make
    // a desktop context.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        why = "eglBindAPI(EGL_OPENGL_API) failed";
        return false;
    }
    const EGLint contextAttribs[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttribs);
    if (ctx == EGL_NO_CONTEXT) {
        why = "eglCreateContext for 3.3 core failed";
        return false;
    }
    eglContext_ = ctx;
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
        why = "eglMakeCurrent without a surface failed";
        return false;
    }
    backend_ = "egl-surfaceless";
    // Without a surface there is no default framebuffer to draw to, so these take its place.
    makeFramebuffers(desc.width, desc.height, desc.samples);
    return true;
}

// Serves both the visible window and the offscreen fallback. The order matters: the driver hint
// comes before SDL starts video, the GL attributes before the window is created, and the context
// before any GL call.
bool DesktopDisplay::trySdl(const DisplayDesc& desc, bool offscreen, std::string& why) {
    if (offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    // SDL counts subsystem starts, so destroy() may quit only after a start that succeeded.
    sdlInited_ = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Offscreen leaves the window single-sampled, because makeFramebuffers() puts the samples in
    // its own buffers.
    if (!offscreen && desc.samples > 1) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, desc.samples);
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (offscreen) flags |= SDL_WINDOW_HIDDEN;
    if (desc.resizable && !offscreen) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* window = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          desc.width, desc.height, flags);
    if (!window) {
        why = std::string("SDL_CreateWindow: ") + SDL_GetError();
        return false;
    }
    window_ = window;
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl) {
        why = std::string("SDL_GL_CreateContext (3.3 core): ") + SDL_GetError();
        return false;
    }
    sdlContext_ = gl;
    if (!offscreen && desc.samples > 1 && softwareRasteriser()) {
        // A CPU rasteriser spends longer resolving 4x samples than drawing the frame, so the
        // window is made again without them.
        SDL_GL_DeleteContext(gl);
        SDL_DestroyWindow(window);
        // Cleared at once so that destroy() does not free the old handles again if the second
        // window fails.
        sdlContext_ = window_ = nullptr;
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        window = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desc.width,
                                  desc.height, flags);
        gl = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!gl) {
            // The message is read before the window goes, as destroying it could replace the
            // error. window_ does not hold this window yet, so destroy() would miss it.
            why = std::string("window without multisampling: ") + SDL_GetError();
            if (window) SDL_DestroyWindow(window);
            return false;
        }
        window_ = window;
        sdlContext_ = gl;
    }
    if (offscreen) {
        backend_ = "sdl-offscreen";
        makeFramebuffers(desc.width, desc.height, desc.samples);
    } else {
        backend_ = "sdl-window";
        SDL_GL_SetSwapInterval(desc.vsync ? 1 : 0);
    }
    return true;
}

// Builds colour and depth-stencil buffers in screenFbo_ and, when multisampled, a plain colour
// buffer in resolveFbo_. Needs a current context, and leaves screenFbo_ bound with the viewport
// covering it.
void DesktopDisplay::makeFramebuffers(int width, int height, int samples) {
    width_ = width;
    height_ = height;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for 8 samples where the driver allows 4 gives 4; asking for 1 or less gives 0,
    // meaning no multisampling.
    samples_ = samples > 1 ? std::min(samples, static_cast<int>(maxSamples)) : 0;
    if (samples_ < 2) samples_ = 0;

    glGenFramebuffers(1, &screenFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
    glGenRenderbuffers(1, &colourRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, colourRb_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourRb_);
    glGenRenderbuffers(1, &depthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        throw std::runtime_error("display: offscreen framebuffer " + std::to_string(width) + "x" +
                                 std::to_string(height) + " is incomplete");
    }
    if (samples_ > 0) {
        glGenFramebuffers(1, &resolveFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glGenRenderbuffers(1, &resolveRb_);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveRb_);
        // Same size and format as the multisampled colour buffer, as a resolving blit requires; no
        // depth, since only colour is copied.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveRb_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
    glViewport(0, 0, width, height);
    checkGlError("offscreen framebuffer set-up");
}

void DesktopDisplay::swap() {
    if (!offscreen_) {
        SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
    } else {
        // Nothing to present offscreen, so the queued commands are only pushed to the driver;
        // glFlush does not wait for them to finish.
        glFlush();
    }
}

// A window is asked each time, since resizing or a high-density screen changes its pixel size;
// offscreen the size stays as created.
void DesktopDisplay::drawableSize(int& width, int& height) const {
    if (!offscreen_ && window_) {
        SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &width, &height);
        return;
    }
    width = width_;
    height = height_;
}

// For a window both framebuffer ids are 0, so the resolve is skipped and the default framebuffer
// is read.
Image DesktopDisplay::readPixels() const {
    int w = 0, h = 0;
    drawableSize(w, h);
    GLuint source = screenFbo_;
    if (resolveFbo_ != 0) {
        // A multisampled buffer cannot be read directly: resolve it first.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, screenFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
        source = resolveFbo_;
    }
    Image img = readFramebuffer(source, w, h);
    checkGlError("DesktopDisplay::readPixels");
    return img;
}

// Releases things in reverse order of creation and resets each member. After a failed EGL try it
// runs again from the destructor, and the reset members keep that second call from freeing
// anything twice.
void DesktopDisplay::destroy() {
    bool current = eglContext_ != nullptr || sdlContext_ != nullptr;
    if (current) {
        GLuint fbos[] = {screenFbo_, resolveFbo_};
        GLuint rbs[] = {colourRb_, depthRb_, resolveRb_};
        // GL objects need their context alive, so they go first. Names that are 0 are ignored, so
        // buffers that were not made need no test.
        glDeleteFramebuffers(2, fbos);
        glDeleteRenderbuffers(3, rbs);
    }
    screenFbo_ = resolveFbo_ = colourRb_ = depthRb_ = resolveRb_ = 0;
    if (eglDisplay_) {
        // Unbound first, because a context that is still current is not really destroyed until it
        // is released.
        eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (eglContext_) eglDestroyContext(eglDisplay_, eglContext_);
        eglTerminate(eglDisplay_);
        eglReleaseThread();
    }
    eglDisplay_ = eglContext_ = nullptr;
    // The context goes before its window, and both before the video subsystem they belong to.
    if (sdlContext_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(sdlContext_));
    sdlContext_ = nullptr;
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    window_ = nullptr;
    if (sdlInited_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdlInited_ = false;
}

}  // namespace qf
