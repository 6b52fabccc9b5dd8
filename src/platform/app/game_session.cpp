#include "platform/app/game_session.hpp"

#include "platform/app/dump.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/app/presenter.hpp"
#include "platform/audio/audio_components.hpp"
#include "platform/input/timeline_player.hpp"
#include "platform/kits/analytics.hpp"
#include "platform/kits/haptics.hpp"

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
    InputSystem(InputState& state, const std::optional<InputTimeline>& timeline, Presenter* presenter, bool record)
        : state_(state), presenter_(presenter), recorder_(state), record_(record) {
        if (timeline) {
            timeline_ = *timeline;
            player_.emplace(timeline_, [this](std::string_view path) { return elementCentre(*world_, path); });
        }
    }
    void gatherInput(World& world) override {
        world_ = &world;
        const int frame = static_cast<int>(world.time().frameCount);
        state_.beginFrame();
        InputFeed& feed = record_ ? static_cast<InputFeed&>(recorder_) : static_cast<InputFeed&>(state_);
        recorder_.setFrame(frame);
        if (player_ && error_.empty()) {
            if (auto err = player_->feedFrame(frame, feed)) error_ = *err;
        }
        if (presenter_ && !presenter_->pumpEvents(feed)) quit_ = true;
        state_.endFeed(world.time().unscaledDeltaTime);
    }

    InputState& state_;
    Presenter* presenter_;
    TimelineRecorder recorder_;
    InputTimeline timeline_;
    std::optional<TimelinePlayer> player_;
    World* world_ = nullptr;
    bool record_ = false;
    bool quit_ = false;
    std::string error_;
};

// The store writes itself at the end of every frame in which it changed.
class GameSession::StoreSystem final : public WorldSystem {
public:
    explicit StoreSystem(PreferenceStore& store) : store_(store) {}
    void endFrame(World&) override {
        // A save that failed is tried again only once there is something new to save.
        if (!store_.changed() || store_.path().empty() || store_.revision() == failedAt_) return;
        if (!store_.save()) failedAt_ = store_.revision();
    }

private:
    PreferenceStore& store_;
    uint64_t failedAt_ = ~uint64_t{0};
};

GameSession::GameSession(SessionOptions options) {
    if (!options.prefs.empty()) store_ = PreferenceStore::openFile(options.prefs);
    world_.setInput(&input_);
    world_.setStore(&store_);
    const std::filesystem::path dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    ProjectSettings settings = ProjectSettings::loadFile(dataDir / "scenes/project.json");
    input_.setBindings(axisBindings(settings), buttonBindings(settings));
    world_.time().targetFrameRate = settings.targetFrameRate;
    library_ = std::make_unique<SceneLibrary>(world_, settings, dataDir);
    library_->attach();

    // Input first, so that the interface and everything after it see this frame's input.
    inputSystem_ = std::make_unique<InputSystem>(input_, options.timeline, options.presenter, options.recordInput);
    world_.addSystem(inputSystem_.get());
    engine_ = std::make_unique<EngineSystems>(world_, library_->settings(), dataDir, options.screenSize,
                                              options.presenter != nullptr);
    storeSystem_ = std::make_unique<StoreSystem>(store_);
    world_.addSystem(storeSystem_.get());

    std::string file;
    const int index = library_->resolveScene(options.scene, file);
    if (index >= 0) world_.loadScene(index);
    else library_->loadSceneFile(file);
}

GameSession::~GameSession() {
    if (store_.changed() && !store_.path().empty()) store_.save();
    world_.removeSystem(storeSystem_.get());
    world_.removeSystem(inputSystem_.get());
    engine_.reset();
}

void GameSession::runFrame(float seconds) { world_.runFrame(seconds); }

void GameSession::runFrames(int count, float seconds) {
    for (int i = 0; i < count && inputSystem_->error_.empty(); ++i) world_.runFrame(seconds);
}

const std::string& GameSession::inputError() const { return inputSystem_->error_; }
bool GameSession::quitRequested() const { return inputSystem_->quit_; }
const InputTimeline& GameSession::recordedInput() const { return inputSystem_->recorder_.timeline(); }

std::string GameSession::dump() const {
    DumpExtras extras;
    extras.store = &store_;
    if (auto* rec = dynamic_cast<RecordingHaptics*>(&haptics())) extras.haptics = rec->played();
    if (auto* fa = dynamic_cast<FileAnalytics*>(&analytics())) extras.analytics = fa->events();
    extras.listenerVolume = listenerVolume();
    return dumpState(world_, extras);
}

}  // namespace qf
