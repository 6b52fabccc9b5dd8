#include "platform/app/game_session.hpp"

#include "platform/app/dump.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/audio/audio_components.hpp"
#include "platform/input/timeline_player.hpp"
#include "platform/kits/analytics.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/render/scene_drawing.hpp"
#include "platform/scene/debug_keys.hpp"

#ifndef QF_DATA_DIR
#define QF_DATA_DIR "."
#endif

namespace qf {

namespace {

Key keyNamed(const std::string& name) { return name.empty() ? Key::None : keyFromName(name).value_or(Key::None); }

std::vector<AxisBinding> axisBindings(const ProjectSettings& s) {
    std::vector<AxisBinding> out;
    for (const AxisSetting& a : s.axes)
        out.push_back({a.name, keyNamed(a.negative), keyNamed(a.positive), keyNamed(a.altNegative),
                       keyNamed(a.altPositive), a.sensitivity, a.gravity, a.snap});
    return out;
}

std::vector<ButtonBinding> buttonBindings(const ProjectSettings& s) {
    std::vector<ButtonBinding> out;
    for (const ButtonSetting& b : s.buttons) out.push_back({b.name, keyNamed(b.key), keyNamed(b.alt)});
    return out;
}

}  // namespace

std::filesystem::path defaultDataDir() {
    if (const char* env = std::getenv("QUILLFEN_DATA"); env && *env) return env;
    return QF_DATA_DIR;
}

// Feeds the input state each frame, from a timeline or a window, and records it if asked.
class GameSession::InputSystem final : public WorldSystem {
public:
    InputSystem(InputState& state, const std::optional<InputTimeline>& timeline, Display* display, bool record)
        : state_(state), display_(display), recorder_(state), record_(record) {
        if (timeline) {
            timeline_ = *timeline;
            player_.emplace(timeline_, [this](std::string_view path) { return elementCentre(*world_, path); });
        }
    }
    void gatherInput(World& world) override {
        world_ = &world;
        const int frame = static_cast<int>(world.time().frameCount);
        state_.beginFrame();
        InputFeed& played = record_ ? static_cast<InputFeed&>(recorder_) : static_cast<InputFeed&>(state_);
        InputFeed& feed = tools_ ? tools_->inputThrough(played) : played;
        recorder_.setFrame(frame);
        if (player_ && error_.empty()) {
            if (auto err = player_->feedFrame(frame, feed)) error_ = *err;
        }
        if (display_) {
            const DisplayEvents events = display_->pumpEvents(feed);
            quit_ = quit_ || events.closed;
            suspending_ = events.suspending;
        }
        state_.endFeed(world.time().unscaledDeltaTime);
    }
    // A paused game still reads its window, so the tools can take it out of the pause;
    // a timeline waits for the frame it is at.
    void pumpOnly() {
        state_.beginFrame();
        if (display_) quit_ = quit_ || display_->pumpEvents(tools_ ? tools_->inputThrough(state_) : state_).closed;
        state_.endFeed(0);
    }

    InputState& state_;
    Display* display_;
    TimelineRecorder recorder_;
    InputTimeline timeline_;
    std::optional<TimelinePlayer> player_;
    World* world_ = nullptr;
    SessionTools* tools_ = nullptr;
    bool record_ = false;
    bool quit_ = false;
    bool suspending_ = false;  // the platform may end the process soon
    std::string error_;
};

// The store hands its changes to its writer at the end of every frame in which it changed; the
// frame never waits for the disk.
class GameSession::StoreSystem final : public WorldSystem {
public:
    explicit StoreSystem(PreferenceStore& store) : store_(store) {}
    void endFrame(World& world) override {
        // A leaving scene's progress is written at once rather than after the gathering moment.
        const bool sceneChanged = world.activeSceneIndex() != scene_;
        scene_ = world.activeSceneIndex();
        // A save that failed is tried again only once there is something new to save.
        if (store_.revision() == handedAt_) return;
        handedAt_ = store_.revision();
        store_.saveSoon(sceneChanged);
    }
    // Waits for everything to be written; true when nothing is left unsaved.
    bool flush() {
        if (store_.path().empty()) return true;
        return store_.flush();
    }
    // The closing save, once per revision: an explicit one spares the one at destruction.
    bool closingSave() {
        closedAt_ = store_.revision();
        return flush();
    }
    bool closed() const { return closedAt_ == store_.revision(); }

private:
    PreferenceStore& store_;
    int scene_ = -1;
    uint64_t handedAt_ = 0;
    uint64_t closedAt_ = ~uint64_t{0};
};

// Draws the world into the display at the frame's drawing moment, so routines waiting for the
// end of the frame run after the picture and a scene loaded at the frame's end is not drawn
// before its first frame.
class GameSession::DrawingSystem final : public WorldSystem {
public:
    DrawingSystem(Display& display, const std::filesystem::path& dataDir) : display_(display), drawing_(display) {
        drawing_.setDataRoot(dataDir);
    }
    void render(World& world) override {
        if (!on) return;
        int w = 0, h = 0;
        display_.drawableSize(w, h);
        drawing_.draw(world, {float(w), float(h)}, tools);
        if (tools) tools->drawOnTop(w, h);
        display_.swap();
    }
    SessionTools* tools = nullptr;
    bool on = true;

private:
    Display& display_;
    SceneDrawing drawing_;
};

GameSession::GameSession(SessionOptions options)
    : engine_(options.platform, options.seed), options_(options), world_(engine_.services()) {
    // Bad data in the first scene ends the constructor: the world must let go of the systems
    // before they are freed, as the destructor would, or its teardown calls into them.
    struct Undo {
        GameSession& session;
        bool done = false;
        ~Undo() {
            if (!done) session.detachSystems();
        }
    } undo{*this};
    engine_.writeAnalyticsTo(options.analytics);
    if (!options.prefs.empty()) store_ = PreferenceStore::openFile(engine_.storage(), options.prefs);
    if (options.writeBehind) {
        store_.writeInBackground();
        engine_.analytics().writeInBackground();
    }
    world_.setInput(&input_);
    world_.setStore(&store_);
    // A recorded timeline replays as it was played, debug keys and all.
    engine_.services().get<DebugKeys>().on =
        options.makeTools != nullptr || options.recordInput || options.timeline.has_value();
    const std::filesystem::path dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    ProjectSettings settings = ProjectSettings::loadFile(dataDir / "scenes/project.json");
    input_.setBindings(axisBindings(settings), buttonBindings(settings));
    world_.time().targetFrameRate = settings.targetFrameRate;
    library_ = std::make_unique<SceneLibrary>(world_, settings, dataDir);
    library_->attach();

    // Input first, so that the interface and everything after it see this frame's input.
    inputSystem_ = std::make_unique<InputSystem>(input_, options.timeline, options.display, options.recordInput);
    world_.addSystem(inputSystem_.get());
    Vec2 screen = options.screenSize;
    if (options.display) {
        int w = 0, h = 0;
        options.display->drawableSize(w, h);
        screen = {float(w), float(h)};
    }
    systems_ = std::make_unique<EngineSystems>(engine_, world_, library_->settings(), dataDir, screen, options.sound);
    if (options.display) {
        drawingSystem_ = std::make_unique<DrawingSystem>(*options.display, dataDir);
        world_.addSystem(drawingSystem_.get());
    }
    storeSystem_ = std::make_unique<StoreSystem>(store_);
    world_.addSystem(storeSystem_.get());
    if (options.realTime && options.platform) lastStep_ = options.platform->now();
    if (options.realTime && options.platform)
        world_.setRealClock(
            [platform = options.platform, start = options.platform->now()] { return platform->now() - start; });

    std::string file;
    const int index = library_->resolveScene(options.scene, file);
    if (index >= 0)
        world_.loadScene(index);
    else {
        library_->loadSceneFile(file);
        world_.sceneLoaded();
    }
    if (options.makeTools) {
        tools_ = options.makeTools(*this);
        inputSystem_->tools_ = tools_.get();
        if (drawingSystem_) drawingSystem_->tools = tools_.get();
    }
    undo.done = true;
}

GameSession::~GameSession() {
    if (!storeSystem_->closed()) storeSystem_->closingSave();
    detachSystems();
}

void GameSession::detachSystems() {
    if (drawingSystem_) world_.removeSystem(drawingSystem_.get());
    if (storeSystem_) world_.removeSystem(storeSystem_.get());
    if (inputSystem_) world_.removeSystem(inputSystem_.get());
    systems_.reset();
}

FrameResult GameSession::step() {
    float seconds = 1.0f / 60.0f;
    if (options_.realTime && options_.platform) {
        // A window's frame lasts what the last one took.
        const double now = options_.platform->now();
        seconds = float(now - lastStep_);
        lastStep_ = now;
        world_.time().lastFrameDuration = seconds;
    }
    world_.time().waitBeforeNextFrame = 0;
    if (tools_) {
        // Without a clock of its own the session counts 1/60 s a call, paused or not, so the
        // tools look at their files headless too.
        stepClock_ += 1.0 / 60;
        const auto next =
            tools_->nextFrame(seconds, options_.realTime && options_.platform ? options_.platform->now() : stepClock_);
        if (!next) {
            pumpOnly();
            tools_->frameDone();
            redraw();
            FrameResult r;
            r.keepGoing = !quitRequested();
            if (options_.realTime) r.targetFrameRate = world_.time().targetFrameRate;
            return r;
        }
        world_.runFrame(*next);
        tools_->frameDone();
    } else {
        world_.runFrame(seconds);
    }
    // The platform may end the process without warning: keep the progress.
    if (inputSystem_->suspending_) flushStore();

    FrameResult r;
    r.keepGoing = !quitRequested() && inputError().empty();
    // A fixed-step run goes as fast as it can; only a real-time one is paced.
    if (options_.realTime) {
        r.targetFrameRate = world_.time().targetFrameRate;
        r.waitSeconds = world_.time().waitBeforeNextFrame;
    }
    return r;
}

void GameSession::pumpOnly() { inputSystem_->pumpOnly(); }

void GameSession::redraw() {
    if (drawingSystem_) drawingSystem_->render(world_);
}

void GameSession::setDrawing(bool on) {
    if (drawingSystem_) drawingSystem_->on = on;
}

void GameSession::runFrame(float seconds) { world_.runFrame(seconds); }

void GameSession::runFrames(int count, float seconds) {
    for (int i = 0; i < count && inputSystem_->error_.empty(); ++i) world_.runFrame(seconds);
}

const std::string& GameSession::inputError() const { return inputSystem_->error_; }
bool GameSession::quitRequested() const { return inputSystem_->quit_; }
const InputTimeline& GameSession::recordedInput() const { return inputSystem_->recorder_.timeline(); }
bool GameSession::saveStore() { return storeSystem_->closingSave(); }
bool GameSession::flushStore() {
    engine_.analytics().flush();
    return storeSystem_->flush();
}

std::string GameSession::dump() const {
    DumpExtras extras;
    extras.store = &store_;
    auto& engine = const_cast<Engine&>(engine_);
    extras.haptics = engine.haptics().played();
    extras.analytics = engine.analytics().events();
    // Only the main thread sets the volume, so reading it needs no lock.
    extras.listenerVolume = engine.audio().mixer.listenerVolume();
    extras.tools = tools_.get();
    return dumpState(world_, extras);
}

}  // namespace qf
