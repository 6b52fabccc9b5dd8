#include "hosts/web/web_display.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "platform/render/image.hpp"

// The canvas fills the page (see shell.html); its backing store follows its CSS size times the
// device pixel ratio, checked every frame, so resizes and rotation need no event of their own.
// The ratio is capped at 2: finer pixels than that are not seen on a phone, and a 3x phone has
// 2.25 times the pixels of a 2x one to fill. Where the browser draws in software every pixel
// is the CPU's, twice over (the page's compositor copies the canvas too): there the canvas
// keeps to CSS pixels.
EM_JS(void, qf_fit_canvas, (), {
    var c = document.getElementById('canvas');
    var ratio = Math.min(window.devicePixelRatio || 1, Module['softwareGL'] ? 1 : 2);
    var w = Math.max(1, Math.round(c.clientWidth * ratio));
    var h = Math.max(1, Math.round(c.clientHeight * ratio));
    if (c.width !== w || c.height !== h) {
        c.width = w;
        c.height = h;
    }
});

// Whether the current context is drawn in software (no GPU, or a blocked one): there
// multisampling costs about a third of each frame, which on a phone's GPU it does not.
EM_JS(int, qf_software_gl, (), {
    var gl = GL.currentContext.GLctx;
    var info = gl.getExtension('WEBGL_debug_renderer_info');
    var name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
    Module['glRenderer'] = name;
    Module['softwareGL'] = /SwiftShader|llvmpipe|softpipe|software/i.test(name);
    return Module['softwareGL'] ? 1 : 0;
});

// A canvas keeps the attributes of its first context: a context with other ones needs a new
// canvas in the old one's place.
EM_JS(void, qf_replace_canvas, (), {
    var old = document.getElementById('canvas');
    var fresh = old.cloneNode(false);
    old.parentNode.replaceChild(fresh, old);
    Module['canvas'] = fresh;
});

EM_JS(void, qf_no_webgl2, (), {
    if (Module['pageProblem'])
        Module['pageProblem']('This browser cannot show the game',
                              'The game draws with WebGL 2, which is missing or turned off here. Turn on ' +
                              'hardware acceleration in the browser settings, or open the game in a recent ' +
                              'Chrome, Safari or Firefox.');
});

// A page may fix the world's scale (Module.sceneScale, 0.25 to 1: tests comparing pictures do);
// the scale in use is shown as Module.sceneScaleNow.
EM_JS(double, qf_fixed_scene_scale, (), { return +Module['sceneScale'] || 0; });
EM_JS(void, qf_show_scene_scale, (double scale), { Module['sceneScaleNow'] = scale; });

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

// The page's visibility, from the browser's own callback: one page, one display.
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
        {"Period", Key::Period},        {"Slash", Key::Slash},           {"Quote", Key::Apostrophe},
        {"Semicolon", Key::Semicolon},  {"BracketLeft", Key::LeftBracket}, {"BracketRight", Key::RightBracket},
        {"Backslash", Key::Backslash},  {"Backquote", Key::Grave},       {"NumpadDecimal", Key::KeypadPeriod},
        {"NumpadAdd", Key::KeypadPlus}, {"NumpadSubtract", Key::KeypadMinus}, {"NumpadMultiply", Key::KeypadMultiply},
        {"NumpadDivide", Key::KeypadDivide}, {"NumpadEnter", Key::KeypadEnter},
    };
    for (const auto& [name, key] : named)
        if (name == code) return key;
    return std::nullopt;
}

bool typesOneCharacter(const char* key) {
    const auto length = std::strlen(key);
    if (length == 0 || length > 4) return false;
    const auto first = static_cast<unsigned char>(key[0]);
    const std::size_t expected = first < 0x80 ? 1 : first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : 2;
    return length == expected && first >= 0x20;
}

// The share of the canvas the world is drawn at, from how far apart the frames come: lowered
// at once when they come late (the pixels the world costs go with the square of it), raised a
// step at a time after a while on time, but not back to a scale that ran late until some time
// has passed. The interface is drawn at the canvas's own size whatever this says.
class DynamicResolution {
public:
    DynamicResolution() {
        const double fixed = qf_fixed_scene_scale();
        if (fixed > 0) {
            scale_ = float(std::clamp(fixed, 0.25, 1.0));
            fixed_ = true;
        }
        qf_show_scene_scale(scale_);
    }
    float scale() const { return scale_; }

    void frame(double nowMs) {
        if (fixed_) return;
        const float before = scale_;
        adjust(nowMs);
        if (scale_ != before) qf_show_scene_scale(scale_);
    }

private:
    void adjust(double nowMs) {
        const double gap = nowMs - lastMs_;
        lastMs_ = nowMs;
        // A pause (a hidden page, a scene loading) says nothing about the drawing.
        if (gap <= 0 || gap > 250) return;
        sumMs_ += gap;
        if (++frames_ < kWindow) return;
        const double average = sumMs_ / frames_;
        sumMs_ = 0;
        frames_ = 0;
        if (average > kLateMs) {
            lateScale_ = scale_;
            lateAtMs_ = nowMs;
            const double wanted = scale_ * std::sqrt(kFrameMs / average) * 0.95;
            scale_ = std::max(kMinScale, float(std::floor(wanted / kStep) * kStep));
            onTime_ = 0;
        } else if (average < kOnTimeMs && scale_ < 1 && ++onTime_ >= kWindowsBeforeRaise) {
            const float next = std::min(1.0f, scale_ + kStep);
            onTime_ = 0;
            if (next < lateScale_ - kStep / 2 || nowMs - lateAtMs_ > kRetryMs) scale_ = next;
        }
    }

    static constexpr int kWindow = 30;               // frames averaged, half a second
    static constexpr int kWindowsBeforeRaise = 4;    // two seconds on time before a step up
    static constexpr double kFrameMs = 1000.0 / 60;
    static constexpr double kLateMs = 18.5, kOnTimeMs = 17.4, kRetryMs = 15000;
    static constexpr float kStep = 0.05f, kMinScale = 0.4f;
    float scale_ = 1;
    bool fixed_ = false;
    float lateScale_ = 2;  // no scale has run late yet
    double lateAtMs_ = 0, lastMs_ = 0, sumMs_ = 0;
    int frames_ = 0, onTime_ = 0;
};

// Browser events arrive between frames; they wait here, in order, for the next pump. The queue
// has a fixed room so that play allocates nothing; moves of the same pointer in a row collapse
// into the last one, so only a flood of taps and keys could fill it, and then the rest waits.
struct PendingEvent {
    enum class Kind { Down, Move, Up, KeyDown, KeyUp, Fingers, Hover, Text } kind;
    double clientX = 0, clientY = 0;
    Key key = Key::None;
    int fingers = 0;
    char text[8] = {};  // one character typed, UTF-8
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
        if (!hidden_) resolution_.frame(emscripten_get_now());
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
                case PendingEvent::Kind::Hover: input.pointerMove(toScreen(e)); break;
                case PendingEvent::Kind::Text: input.textTyped(e.text); break;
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
    float sceneScale() const override { return resolution_.scale(); }

private:
    void push(PendingEvent e) {
        const bool move = e.kind == PendingEvent::Kind::Move || e.kind == PendingEvent::Kind::Hover;
        if (move && count_ > 0 && pending_[count_ - 1].kind == e.kind) {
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
        if (!self->mouseDown_) {
            if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) self->push({PendingEvent::Kind::Hover, x, y});
            return EM_FALSE;
        }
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
        const std::optional<Key> key = keyFromCode(event->code);
        if (key && type == EMSCRIPTEN_EVENT_KEYDOWN && !event->repeat) self->push({PendingEvent::Kind::KeyDown, 0, 0, *key});
        else if (key && type == EMSCRIPTEN_EVENT_KEYUP) self->push({PendingEvent::Kind::KeyUp, 0, 0, *key});
        // A key that types one character names it in `key` ("-", "A"; "Enter" for the others),
        // as the page's keyboard layout makes it.
        if (type == EMSCRIPTEN_EVENT_KEYDOWN && !event->ctrlKey && !event->metaKey && typesOneCharacter(event->key)) {
            PendingEvent text{PendingEvent::Kind::Text};
            std::strncpy(text.text, event->key, sizeof text.text - 1);
            self->push(text);
        } else if (!key) {
            return EM_FALSE;
        }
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
    DynamicResolution resolution_;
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
    qf_fit_canvas();
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.antialias = EM_FALSE;
    // The picture is read back (readPixels) within the frame that drew it, so the browser may
    // discard it afterwards, which is faster.
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    // The renderer keeps to WebGL2's core; turning on every extension the browser offers costs
    // the first visit a round trip to the GPU process for each.
    attributes.enableExtensionsByDefault = EM_FALSE;
    // The first context is made without multisampling, and only a GPU's is made again with
    // it: a context just to ask would cost a software renderer's first visit a quarter second.
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0) {
        qf_no_webgl2();
        error = "this browser gives no WebGL2 context";
        return nullptr;
    }
    emscripten_webgl_make_context_current(context);
    const bool software = qf_software_gl() != 0;
    if (desc.samples > 1 && !software) {
        emscripten_webgl_destroy_context(context);
        qf_replace_canvas();
        qf_fit_canvas();
        attributes.antialias = EM_TRUE;
        context = emscripten_webgl_create_context("#canvas", &attributes);
        if (context <= 0) {
            qf_no_webgl2();
            error = "this browser gives no WebGL2 context";
            return nullptr;
        }
        emscripten_webgl_make_context_current(context);
    }
    return std::make_unique<WebDisplay>(context);
}

}  // namespace qf
