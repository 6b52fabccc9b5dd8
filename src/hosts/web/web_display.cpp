#include "hosts/web/web_display.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <GLES3/gl3.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "platform/render/image.hpp"

// The canvas fills the page (see shell.html); its backing store follows its CSS size times the
// device pixel ratio, checked every frame, so resizes and rotation need no event of their own.
EM_JS(void, qf_fit_canvas, (), {
    var c = document.getElementById('canvas');
    var ratio = window.devicePixelRatio || 1;
    var w = Math.max(1, Math.round(c.clientWidth * ratio));
    var h = Math.max(1, Math.round(c.clientHeight * ratio));
    if (c.width !== w || c.height !== h) {
        c.width = w;
        c.height = h;
    }
});

// Whether the browser draws WebGL in software (no GPU, or a blocked one): there multisampling
// costs about a third of each frame, which on a phone's GPU it does not. Asked of a throwaway
// context, since a canvas keeps the attributes of its first one.
EM_JS(int, qf_software_gl, (), {
    var gl = document.createElement('canvas').getContext('webgl2');
    if (!gl) return 0;
    var info = gl.getExtension('WEBGL_debug_renderer_info');
    var name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
    var lose = gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    Module['glRenderer'] = name;
    return /SwiftShader|llvmpipe|softpipe|software/i.test(name) ? 1 : 0;
});

EM_JS(int, qf_canvas_width, (), { return document.getElementById('canvas').width; });
EM_JS(int, qf_canvas_height, (), { return document.getElementById('canvas').height; });

// Where the canvas sits and how many drawing pixels a CSS pixel is, for pointer positions.
EM_JS(void, qf_canvas_frame, (double* out), {
    var c = document.getElementById('canvas');
    var r = c.getBoundingClientRect();
    HEAPF64[(out >> 3) + 0] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
    HEAPF64[(out >> 3) + 2] = r.width > 0 ? c.width / r.width : 1;
    HEAPF64[(out >> 3) + 3] = r.height > 0 ? c.height / r.height : 1;
});

namespace qf {

namespace {

bool suspendRequested = false;

std::optional<Key> keyFromCode(std::string_view code) {
    // KeyboardEvent.code names the physical key, the same whatever the keyboard layout.
    if (code.size() == 4 && code.substr(0, 3) == "Key") return keyFromName(code.substr(3));
    if (code.size() == 6 && code.substr(0, 5) == "Digit") return keyFromName(code.substr(5));
    if (code.size() >= 2 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9') return keyFromName(code);
    static constexpr std::pair<std::string_view, Key> named[] = {
        {"Space", Key::Space},          {"Enter", Key::Enter},           {"Escape", Key::Escape},
        {"Tab", Key::Tab},              {"Backspace", Key::Backspace},   {"Delete", Key::Delete},
        {"Insert", Key::Insert},        {"Home", Key::Home},             {"End", Key::End},
        {"PageUp", Key::PageUp},        {"PageDown", Key::PageDown},     {"ShiftLeft", Key::LeftShift},
        {"ShiftRight", Key::RightShift}, {"ControlLeft", Key::LeftCtrl}, {"ControlRight", Key::RightCtrl},
        {"AltLeft", Key::LeftAlt},      {"AltRight", Key::RightAlt},     {"ArrowUp", Key::Up},
        {"ArrowDown", Key::Down},       {"ArrowLeft", Key::Left},        {"ArrowRight", Key::Right},
        {"Minus", Key::Minus},          {"Equal", Key::Equals},          {"Comma", Key::Comma},
        {"Period", Key::Period},        {"Slash", Key::Slash},
    };
    for (const auto& [name, key] : named)
        if (name == code) return key;
    return std::nullopt;
}

// Browser events arrive between frames; they wait here, in order, for the next pump. The queue
// has a fixed room so that play allocates nothing; moves of the same pointer in a row collapse
// into the last one, so only a flood of taps and keys could fill it, and then the rest waits.
struct PendingEvent {
    enum class Kind { Down, Move, Up, KeyDown, KeyUp, Fingers } kind;
    double clientX = 0, clientY = 0;
    Key key = Key::None;
    int fingers = 0;
};

class WebDisplay final : public Display {
public:
    explicit WebDisplay(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context) : context_(context) {
        const char* canvas = "#canvas";
        emscripten_set_touchstart_callback(canvas, this, true, &WebDisplay::onTouch);
        emscripten_set_touchmove_callback(canvas, this, true, &WebDisplay::onTouch);
        emscripten_set_touchend_callback(canvas, this, true, &WebDisplay::onTouch);
        emscripten_set_touchcancel_callback(canvas, this, true, &WebDisplay::onTouch);
        emscripten_set_mousedown_callback(canvas, this, true, &WebDisplay::onMouse);
        // Moves and the release are watched on the whole window: a drag may leave the canvas.
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebDisplay::onMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebDisplay::onMouse);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebDisplay::onKey);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebDisplay::onKey);
        emscripten_set_visibilitychange_callback(this, true, &WebDisplay::onVisibility);
        EmscriptenVisibilityChangeEvent v{};
        hidden_ = emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS && v.hidden;
    }

    ~WebDisplay() override {
        const char* canvas = "#canvas";
        emscripten_set_touchstart_callback(canvas, nullptr, true, nullptr);
        emscripten_set_touchmove_callback(canvas, nullptr, true, nullptr);
        emscripten_set_touchend_callback(canvas, nullptr, true, nullptr);
        emscripten_set_touchcancel_callback(canvas, nullptr, true, nullptr);
        emscripten_set_mousedown_callback(canvas, nullptr, true, nullptr);
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        emscripten_set_visibilitychange_callback(nullptr, true, nullptr);
        emscripten_webgl_destroy_context(context_);
    }

    DisplayEvents pumpEvents(InputFeed& input) override {
        qf_fit_canvas();
        double frame[4];
        qf_canvas_frame(frame);
        const int height = qf_canvas_height();
        // Page coordinates are top-down in CSS pixels; the game's are bottom-up in drawing pixels.
        auto toScreen = [&](const PendingEvent& e) {
            return Vec2{float((e.clientX - frame[0]) * frame[2]), float(height - (e.clientY - frame[1]) * frame[3])};
        };
        for (std::size_t i = 0; i < count_; ++i) {
            const PendingEvent& e = pending_[i];
            switch (e.kind) {
                case PendingEvent::Kind::Down: input.touchDown(toScreen(e)); break;
                case PendingEvent::Kind::Move: input.touchMove(toScreen(e)); break;
                case PendingEvent::Kind::Up: input.touchUp(); break;
                case PendingEvent::Kind::KeyDown: input.keyDown(e.key); break;
                case PendingEvent::Kind::KeyUp: input.keyUp(e.key); break;
                case PendingEvent::Kind::Fingers: input.fingersDown(e.fingers); break;
            }
        }
        count_ = 0;
        DisplayEvents events;
        events.hidden = hidden_;
        events.suspending = suspendRequested;
        suspendRequested = false;
        return events;
    }

    void drawableSize(int& width, int& height) const override {
        width = qf_canvas_width();
        height = qf_canvas_height();
    }
    std::uint32_t screenFramebuffer() const override { return 0; }
    // The browser shows the picture when the frame callback returns.
    void swap() override {}
    Image readPixels() const override {
        int w = 0, h = 0;
        drawableSize(w, h);
        return readFramebuffer(0, w, h);
    }
    std::string_view kind() const override { return "webgl2"; }

private:
    void push(PendingEvent e) {
        if (e.kind == PendingEvent::Kind::Move && count_ > 0 && pending_[count_ - 1].kind == PendingEvent::Kind::Move) {
            pending_[count_ - 1] = e;
            return;
        }
        if (count_ < pending_.size()) pending_[count_++] = e;
    }

    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void* user) {
        auto* self = static_cast<WebDisplay*>(user);
        // The first finger down is the game's touch; the others are ignored until it lifts.
        for (int i = 0; i < event->numTouches; ++i) {
            const EmscriptenTouchPoint& t = event->touches[i];
            if (!t.isChanged) continue;
            const PendingEvent at{PendingEvent::Kind::Move, double(t.clientX), double(t.clientY)};
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART && self->finger_ < 0) {
                self->finger_ = t.identifier;
                self->push({PendingEvent::Kind::Down, at.clientX, at.clientY});
            } else if (t.identifier == self->finger_) {
                if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                    self->push(at);
                } else if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
                    self->finger_ = -1;
                    self->push({PendingEvent::Kind::Up});
                }
            }
        }
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            PendingEvent fingers{PendingEvent::Kind::Fingers};
            fingers.fingers = event->numTouches;
            self->push(fingers);
        }
        // Handled: no scrolling, zooming or mouse events made up from the touch.
        return EM_TRUE;
    }

    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void* user) {
        auto* self = static_cast<WebDisplay*>(user);
        const double x = double(event->clientX), y = double(event->clientY);
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && event->button == 0 && !self->mouseDown_ && self->finger_ < 0) {
            self->mouseDown_ = true;
            self->push({PendingEvent::Kind::Down, x, y});
            return EM_TRUE;
        }
        if (!self->mouseDown_) return EM_FALSE;
        if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
            self->push({PendingEvent::Kind::Move, x, y});
        } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && event->button == 0) {
            self->mouseDown_ = false;
            self->push({PendingEvent::Kind::Up});
        }
        return EM_FALSE;
    }

    static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* event, void* user) {
        auto* self = static_cast<WebDisplay*>(user);
        const auto key = keyFromCode(event->code);
        if (!key) return EM_FALSE;
        if (type == EMSCRIPTEN_EVENT_KEYDOWN && !event->repeat) self->push({PendingEvent::Kind::KeyDown, 0, 0, *key});
        else if (type == EMSCRIPTEN_EVENT_KEYUP) self->push({PendingEvent::Kind::KeyUp, 0, 0, *key});
        // Space and the arrows would scroll the page.
        return EM_TRUE;
    }

    static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* user) {
        auto* self = static_cast<WebDisplay*>(user);
        self->hidden_ = event->hidden;
        // A page put in the background may be ended without another event: save while we can.
        if (event->hidden) {
            suspendRequested = true;
            // Whatever was held is let go: its release will never reach us.
            if (self->finger_ >= 0 || self->mouseDown_) self->push({PendingEvent::Kind::Up});
            self->finger_ = -1;
            self->mouseDown_ = false;
        }
        return EM_FALSE;
    }

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_;
    std::array<PendingEvent, 256> pending_{};
    std::size_t count_ = 0;
    long finger_ = -1;
    bool mouseDown_ = false;
    bool hidden_ = false;
};

}  // namespace

void requestWebSuspend() { suspendRequested = true; }

std::unique_ptr<Display> openWebDisplay(const DisplayDesc& desc, std::string& error) {
    // An offscreen display in the page is the canvas itself; its size is the page's, not asked.
    (void)desc;
    qf_fit_canvas();
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.antialias = desc.samples > 1 && !qf_software_gl();
    // The picture is read back (readPixels) within the frame that drew it, so the browser may
    // discard it afterwards, which is faster.
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0) {
        error = "this browser gives no WebGL2 context";
        return nullptr;
    }
    emscripten_webgl_make_context_current(context);
    return std::make_unique<WebDisplay>(context);
}

}  // namespace qf
