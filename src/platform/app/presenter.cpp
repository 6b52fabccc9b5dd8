/*
 * Shows the game through SDL and a GL context, and turns SDL events into the touch and key calls
 * of InputFeed. makePresenter builds the one implementation here, for a window or an offscreen
 * surface. pumpEvents empties the event queue and converts positions to drawable pixels counted
 * from the bottom left; present draws at the size of that same drawable, so picture and pointer
 * agree. Mouse and finger drive one shared pointer, and their pressed state is kept between calls.
 */
#include "platform/app/presenter.hpp"

#include <SDL.h>

#include <filesystem>
#include <stdexcept>

#include "platform/app/game_session.hpp"
#include "platform/app/options.hpp"
#include "platform/input/keys.hpp"
#include "platform/render/gl_context.hpp"
#include "platform/render/scene_drawing.hpp"
#include "platform/scene/world.hpp"

namespace qf {

namespace {

// SDL keycodes of letters and digits are their ASCII values, so the code itself is the
// one-character name: SDLK_a is 97, "a". Keys without a mapping give nullopt and pumpEvents drops
// them.
std::optional<Key> keyFromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return keyFromName(std::string(1, static_cast<char>(k)));
    if (k >= SDLK_0 && k <= SDLK_9) return keyFromName(std::string(1, static_cast<char>(k)));
    switch (k) {
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN: return Key::Enter;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_LSHIFT: return Key::LeftShift;
        case SDLK_RSHIFT: return Key::RightShift;
        case SDLK_LCTRL: return Key::LeftCtrl;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        default: break;
    }
    // F1 to F12 have consecutive codes, so F5 gives an offset of 4, plus 1, and the name "f5".
    if (k >= SDLK_F1 && k <= SDLK_F12) return keyFromName("f" + std::to_string(k - SDLK_F1 + 1));
    return std::nullopt;
}

class GlPresenter final : public Presenter {
public:
    GlPresenter(std::unique_ptr<GlContext> ctx, const std::filesystem::path& dataDir)
        : ctx_(std::move(ctx)), drawing_(*ctx_) {
        drawing_.setDataRoot(dataDir);
    }

    bool pumpEvents(InputFeed& input) override {
        int w = 0, h = 0;
        ctx_->drawableSize(w, h);
        SDL_Window* window = static_cast<SDL_Window*>(ctx_->nativeWindow());
        // Without a native window both sizes stay equal and the scale below is 1.
        int ww = w, wh = h;
        if (window) SDL_GetWindowSize(window, &ww, &wh);
        // Window coordinates are top-down in points; the game's are bottom-up in pixels.
        auto toScreen = [&](float x, float y) {
            // On dense displays the drawable has more pixels than the window has points. With a
            // 540x960 window and a 1080x1920 drawable both scales are 2, and a click at (100, 200)
            // becomes (200, 1920 - 400 = 1520).
            const float sx = ww > 0 ? float(w) / float(ww) : 1.f, sy = wh > 0 ? float(h) / float(wh) : 1.f;
            return Vec2{x * sx, float(h) - y * sy};
        };
        SDL_Event e;
        bool keepGoing = true;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                // The loop still handles the rest of the queue, so releases queued behind the
                // close request reach the input.
                case SDL_QUIT: keepGoing = false; break;
                case SDL_MOUSEBUTTONDOWN:
                    // SDL can derive mouse events from touches and marks them SDL_TOUCH_MOUSEID.
                    // Taking those too would report one tap twice.
                    if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                        mouseDown_ = true;
                        input.touchDown(toScreen(float(e.button.x), float(e.button.y)));
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID)
                        input.touchMove(toScreen(float(e.motion.x), float(e.motion.y)));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                        mouseDown_ = false;
                        input.touchUp();
                    }
                    break;
                // Touch screens: the first finger is the primary pointer.
                case SDL_FINGERDOWN:
                    if (finger_ < 0) {
                        finger_ = static_cast<long long>(e.tfinger.fingerId);
                        // Finger positions are fractions of the window, so they scale by the
                        // drawable size directly: y = 0.25 on a height of 1920 gives 1440.
                        input.touchDown({e.tfinger.x * float(w), float(h) - e.tfinger.y * float(h)});
                    }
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
                    if (!e.key.repeat)
                        if (auto k = keyFromSdl(e.key.keysym.sym)) input.keyDown(*k);
                    break;
                case SDL_KEYUP:
                    if (auto k = keyFromSdl(e.key.keysym.sym)) input.keyUp(*k);
                    break;
                default: break;
            }
        }
        return keepGoing;
    }

    void present(World& world) override {
        drawing_.draw(world, screenSize());
        ctx_->swap();
    }

    bool writeScreenshot(const std::string& file, std::string& error) override {
        try {
            ctx_->readPixels().writePng(file);
        } catch (const std::exception& e) {
            error = e.what();
            return false;
        }
        // Catches a write that ended without an exception yet left no file.
        if (!std::filesystem::exists(file)) {
            error = "cannot write " + file;
            return false;
        }
        return true;
    }

    Vec2 screenSize() const override {
        int w = 0, h = 0;
        ctx_->drawableSize(w, h);
        return {float(w), float(h)};
    }

private:
    // Must stay declared before drawing_, which is constructed from *ctx_. Destruction runs in
    // reverse, so the drawing goes while the context still exists.
    std::unique_ptr<GlContext> ctx_;
    SceneDrawing drawing_;
    bool mouseDown_ = false;
    // Id of the finger acting as the pointer, -1 for none. Further fingers are ignored until it
    // lifts.
    long long finger_ = -1;
};

}  // namespace

std::unique_ptr<Presenter> makePresenter(const AppOptions& options, bool offscreen, std::string& error) {
    ContextDesc desc;
    desc.kind = offscreen ? ContextKind::Offscreen : ContextKind::Window;
    desc.width = options.width;
    desc.height = options.height;
    try {
        return std::make_unique<GlPresenter>(GlContext::create(desc),
                                             options.dataDir.empty() ? defaultDataDir() : std::filesystem::path(options.dataDir));
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

}  // namespace qf
