/*
 * Stands between a session and its clock, input and picture to offer hot reload, time control and
 * an inspector panel. nextFrame polls for a reload before the time control picks the step, and
 * frameDone acts on shortcut keys and on a dump asked for in the panel. The input handlers show
 * events to the panel when there is a display and forward what the tools do not keep. inputThrough
 * has to be called before the first event, since the handlers forward through the pointer it sets.
 * The world reports its frame stages to frameTimes from construction until destruction.
 */
#include "platform/tools/dev_tools.hpp"

#include <cstdio>
#include <fstream>

#include "platform/app/game_session.hpp"
#include "platform/input/input_state.hpp"
#include "platform/kits/analytics.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/kits/log.hpp"
#include "platform/render/gl.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/data_value.hpp"
#include "platform/tools/heap_count.hpp"

namespace qf {

namespace {

// Relies on F1 to F12 standing in one unbroken run in Key.
bool functionKey(Key key) { return key >= Key::F1 && key <= Key::F12; }

}  // namespace

// ---- frame times ----

void FrameTimes::stageBegins(FrameStage stage) {
    const Clock::time_point now = Clock::now();
    // A stage_ of -1 means no frame is open, so the first stage clears the record and notes the
    // allocation total.
    if (stage_ < 0) {
        current_ = {};
        allocationsAtStart_ = heapAllocations();
    } else {
        // Adds rather than assigns, so a stage entered twice in one frame keeps both times.
        current_.ms[static_cast<std::size_t>(stage_)] +=
            std::chrono::duration<float, std::milli>(now - stageStart_).count();
    }
    stage_ = static_cast<int>(stage);
    stageStart_ = now;
}

void FrameTimes::frameEnds() {
    if (stage_ < 0) return;
    current_.ms[static_cast<std::size_t>(stage_)] +=
        std::chrono::duration<float, std::milli>(Clock::now() - stageStart_).count();
    current_.allocations = heapAllocations() - allocationsAtStart_;
    frames_[static_cast<std::size_t>(next_)] = current_;
    // next_ is the slot to write, which is also the oldest frame once the ring is full. After slot
    // 299 comes 0, and with 300 frames kept at(0) gives (0 - 300 + 0 + 300) % 300 = 0.
    next_ = (next_ + 1) % kFrames;
    count_ = std::min(count_ + 1, kFrames);
    stage_ = -1;
}

// ---- the tools ----

DevTools::DevTools(GameSession& session)
    : reload(session.world(), session.library()),
      inspector(session.world(), session.library().settings()),
      panel(inspector, time, reload, frameTimes),
      session_(session) {
    // The panel is given pointers into the session and its engine, so the session must outlive
    // these tools.
    PanelFacts& facts = panel.facts;
    facts.store = &session.store();
    facts.haptics = &session.engine().haptics().played();
    facts.analytics = &session.engine().analytics().events();
    const SessionOptions& options = session.options();
    facts.replaying = options.timeline.has_value();
    facts.timelineLastFrame = options.timeline ? options.timeline->lastFrame() : -1;
    facts.recording = options.recordInput;
    facts.heapCounted = heapAllocationsCounted();
    session.world().setStageClock(&frameTimes);
#ifdef __EMSCRIPTEN__
    // The browser's tools page is opened for the inspector, and a phone has no F1.
    panel.open = true;
#endif
}

// The world was given a pointer to frameTimes, which dies with this object, so it is withdrawn
// here.
DevTools::~DevTools() { session_.world().setStageClock(nullptr); }

std::unique_ptr<SessionTools> makeDevTools(GameSession& session) { return std::make_unique<DevTools>(session); }

std::optional<float> DevTools::nextFrame(float seconds, double now) {
    World& world = session_.world();
    panel.facts.frame = world.time().frameCount;
    // Reloaded objects are new ones: the selection follows its path into them.
    if (reload.poll(now)) {
        inspector.restoreSelection();
        // A paused game gets one frame that lasts no time, so the picture shows the new scene
        // prepared for play rather than as loaded.
        if (time.paused()) return 0.0f;
    }
    return time.nextFrame(seconds, world.time());
}

void DevTools::frameDone() {
    readKeys(session_.input());
    if (panel.dumpAsked) {
        // Cleared first, so that one request gives one attempt even when the write fails.
        panel.dumpAsked = false;
        writeDump();
    }
}

void DevTools::readKeys(const InputState& input) {
    if (input.keyPressed(Key::F1)) panel.open = !panel.open;
    if (input.keyPressed(Key::F2)) time.setPaused(!time.paused());
    if (input.keyPressed(Key::F3)) time.stepFrame();
    if (input.keyPressed(Key::F4)) time.stepPhysics();
    if (input.keyPressed(Key::F5)) time.setScale(time.scale() / 2);
    if (input.keyPressed(Key::F6)) time.setScale(time.scale() * 2);
    if (input.keyPressed(Key::F7)) panel.overlays.bodies = !panel.overlays.bodies;
    if (input.keyPressed(Key::F8)) panel.overlays.interface = !panel.overlays.interface;
    if (input.keyPressed(Key::F9)) panel.overlays.route = !panel.overlays.route;
    if (input.keyPressed(Key::F10)) panel.overlays.graph = !panel.overlays.graph;
    if (input.keyPressed(Key::F12)) writeDump();
}

// The dump of the moment into the run's --dump file, replaced whole so a reader never sees half.
void DevTools::writeDump() {
    const std::string& file = session_.options().dumpFile;
    if (file.empty()) {
        logWarning("tools: no --dump file to write the dump to");
        return;
    }
    const std::string text = session_.dump();
    if (file == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        return;
    }
    // Lies beside the target, so the rename stays within one directory and can swap the file in
    // one step.
    const std::string temporary = file + ".partial";
    {
        // The inner block closes the stream before the rename, so buffered text is handed over
        // while the file still has its temporary name.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            logWarning("tools: cannot write " + temporary);
            return;
        }
    }
    if (std::rename(temporary.c_str(), file.c_str()) != 0) logWarning("tools: cannot replace " + file);
}

void DevTools::drawOnTop(int width, int height) {
    using Clock = std::chrono::steady_clock;
    static_assert(Clock::is_steady);
    if (!panel.showing() || width <= 0 || height <= 0) return;
    const auto now = Clock::now();
    // The first draw has no earlier one to measure from and counts as a sixtieth of a second.
    const float seconds =
        lastDrawn_ == Clock::time_point{} ? 1.0f / 60 : std::chrono::duration<float>(now - lastDrawn_).count();
    lastDrawn_ = now;
    panel.frame(session_.world(), {static_cast<float>(width), static_cast<float>(height)}, seconds);
    if (Display* display = session_.display()) glBindFramebuffer(GL_FRAMEBUFFER, display->screenFramebuffer());
    panel.draw();
}

void DevTools::dumpTo(DataWriter& out) const {
    out.key("selected");
    if (inspector.selected())
        out.value(inspector.selectedPath());
    else
        out.null();
    out.key("inspectorOpen");
    out.value(panel.open);
    out.key("paused");
    out.value(time.paused());
    out.key("reloads");
    out.value(reload.reloads());
    out.key("reloadError");
    out.value(std::string_view(reload.error()));
    // Where the main camera shows the world (column-major, world to clip space), for scripts
    // that click on objects in the picture.
    out.key("viewProjection");
    out.beginArray();
    // Without a main camera the array stays empty, but the key is still written.
    if (const Camera* camera = Camera::main(session_.world())) {
        const Mat4 m = camera->viewProjection(panel.screen());
        for (float v : m.m) out.value(static_cast<double>(v));
    }
    out.endArray();
    out.key("panel");
    panel.dumpItems(out);
}

// ---- input on its way to the game ----

void DevTools::touchDown(Vec2 position) {
    if (session_.display()) {
        // The position goes in before the button, so that the press lands where the finger is and
        // not at the pointer's last place.
        panel.pointerAt(position);
        panel.button(true);
    }
    if (panel.wantsPointer(position)) {
        // Claims the whole touch: its moves and lift are held back from the game even if the
        // finger slides off the panel.
        touchKept_ = true;
        return;
    }
    if (panel.open) {
        const Vec2 screen = session_.display() ? panel.screen() : session_.options().screenSize;
        inspector.selectAt(position, screen);
        // Paused, the click only selects; running, the game takes the touch too.
        if (time.paused()) {
            touchKept_ = true;
            return;
        }
    }
    next_->touchDown(position);
}

void DevTools::touchMove(Vec2 position) {
    if (session_.display()) panel.pointerAt(position);
    if (!touchKept_) next_->touchMove(position);
}

void DevTools::touchUp() {
    if (session_.display()) panel.button(false);
    // The claim ends with the lift, so the next touch is judged afresh and the game gets no lift
    // for a touch it never saw.
    if (touchKept_)
        touchKept_ = false;
    else
        next_->touchUp();
}

void DevTools::keyDown(Key key) {
    if (session_.display()) panel.key(key, true);
    // Typing into the panel is hidden from the game, but function keys pass, because readKeys
    // takes the tool shortcuts from the session's input.
    if (panel.typing() && !functionKey(key)) {
        keysKept_.set(static_cast<std::size_t>(key));
        return;
    }
    next_->keyDown(key);
}

void DevTools::keyUp(Key key) {
    if (session_.display()) panel.key(key, false);
    // The release follows its press, not whether the panel is typing now. A key pressed in the
    // game before typing began is still released there, and one typed into the panel is not
    // released in the game after typing ends.
    if (keysKept_.test(static_cast<std::size_t>(key))) {
        keysKept_.reset(static_cast<std::size_t>(key));
        return;
    }
    next_->keyUp(key);
}

void DevTools::fingersDown(int count) {
    // Opens the panel without a keyboard; the game hears of the fingers as well.
    if (count == 3) panel.open = !panel.open;
    next_->fingersDown(count);
}

void DevTools::pointerMove(Vec2 position) {
    if (session_.display()) panel.pointerAt(position);
    next_->pointerMove(position);
}

void DevTools::textTyped(std::string_view text) {
    if (session_.display()) panel.text(text);
    if (!panel.typing()) next_->textTyped(text);
}

void DevTools::wheel(float notches) {
    if (session_.display()) panel.wheel(notches);
    next_->wheel(notches);
}

}  // namespace qf
