#include "platform/app/app.hpp"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include "platform/app/dump.hpp"
#include "platform/app/options.hpp"
#include "platform/app/presenter.hpp"
#include "platform/data/scene_library.hpp"
#include "platform/input/input_state.hpp"
#include "platform/input/input_timeline.hpp"
#include "platform/input/timeline_player.hpp"
#include "platform/kits/analytics.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/kits/log.hpp"
#include "platform/math/random.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/app/engine_systems.hpp"

#ifndef QF_DATA_DIR
#define QF_DATA_DIR "."
#endif

namespace qf {

namespace {

constexpr float kHeadlessFrame = 1.0f / 60.0f;

std::vector<AxisBinding> axisBindings(const ProjectSettings& s) {
    std::vector<AxisBinding> out;
    auto key = [](const std::string& name) { return name.empty() ? Key::None : keyFromName(name).value_or(Key::None); };
    for (const AxisSetting& a : s.axes)
        out.push_back({a.name, key(a.negative), key(a.positive), key(a.altNegative), key(a.altPositive),
                       a.sensitivity, a.gravity, a.snap});
    return out;
}

std::vector<ButtonBinding> buttonBindings(const ProjectSettings& s) {
    std::vector<ButtonBinding> out;
    auto key = [](const std::string& name) { return name.empty() ? Key::None : keyFromName(name).value_or(Key::None); };
    for (const ButtonSetting& b : s.buttons) out.push_back({b.name, key(b.key), key(b.alt)});
    return out;
}

// Feeds the input state each frame, from a timeline or a window, and records it if asked.
class InputSystem final : public WorldSystem {
public:
    InputSystem(InputState& state, const InputTimeline* timeline, Presenter* presenter, bool record)
        : state_(state), presenter_(presenter), recorder_(state) {
        if (timeline)
            player_.emplace(*timeline, [this](std::string_view path) { return elementCentre(*world_, path); });
        record_ = record;
    }
    void gatherInput(World& world) override {
        world_ = &world;
        const int frame = static_cast<int>(world.time().frameCount);
        state_.beginFrame();
        InputFeed& feed = record_ ? static_cast<InputFeed&>(recorder_) : static_cast<InputFeed&>(state_);
        recorder_.setFrame(frame);
        if (player_) {
            if (auto err = player_->feedFrame(frame, feed)) {
                error_ = *err;
                quit_ = true;
            }
        }
        if (presenter_ && !presenter_->pumpEvents(feed)) quit_ = true;
        state_.endFeed(world.time().unscaledDeltaTime);
    }
    bool quit() const { return quit_; }
    const std::string& error() const { return error_; }
    const InputTimeline& recorded() const { return recorder_.timeline(); }

private:
    InputState& state_;
    Presenter* presenter_;
    TimelineRecorder recorder_;
    std::optional<TimelinePlayer> player_;
    World* world_ = nullptr;
    bool record_ = false;
    bool quit_ = false;
    std::string error_;
};

// The store writes itself at the end of every frame in which it changed.
class StoreSystem final : public WorldSystem {
public:
    explicit StoreSystem(PreferenceStore& store) : store_(store) {}
    void endFrame(World&) override {
        if (store_.changed()) store_.save();
    }

private:
    PreferenceStore& store_;
};

bool writeText(const std::string& file, const std::string& text) {
    if (file == "-") {
        std::cout << text;
        return bool(std::cout);
    }
    std::ofstream out(file, std::ios::binary);
    out << text;
    return bool(out);
}

}  // namespace

int runGame(int argc, const char* const* argv) {
    auto parsed = parseCommandLine(argc, argv);
    if (auto* err = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "quillfen: %s\n", err->c_str());
        return 2;
    }
    AppOptions opt = std::get<AppOptions>(parsed);
    if (opt.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }

    std::filesystem::path dataDir = opt.dataDir.empty() ? std::filesystem::path(QF_DATA_DIR) : std::filesystem::path(opt.dataDir);
    if (const char* env = std::getenv("QUILLFEN_DATA"); env && opt.dataDir.empty()) dataDir = env;

    gameRandom().seed(opt.seed);
    setHapticsBackend(std::make_unique<RecordingHaptics>());
    auto analyticsKit = std::make_unique<FileAnalytics>(opt.analytics.empty() ? defaultAnalyticsPath()
                                                                              : std::filesystem::path(opt.analytics));
    FileAnalytics* analyticsFile = analyticsKit.get();

    PreferenceStore store = PreferenceStore::openFile(opt.prefs.empty() ? defaultPreferencePath()
                                                                        : std::filesystem::path(opt.prefs));

    std::optional<InputTimeline> timeline;
    if (!opt.input.empty()) {
        TimelineResult r = InputTimeline::loadFile(opt.input);
        if (!r.ok()) {
            std::fprintf(stderr, "quillfen: %s\n", r.error.c_str());
            return 2;
        }
        timeline = std::move(r.timeline);
    }

    InputState input;
    World world;
    analyticsFile->setClock([&world] { return world.time().time; });
    setAnalyticsBackend(std::move(analyticsKit));
    world.setInput(&input);
    world.setStore(&store);

    std::unique_ptr<Presenter> presenter;
    const bool wantPicture = !opt.headless || !opt.screenshot.empty();
    if (wantPicture) {
        std::string why;
        presenter = makePresenter(opt, opt.headless, why);
        if (!presenter) {
            std::fprintf(stderr, "quillfen: cannot open a %s: %s\n", opt.headless ? "drawing surface" : "window",
                         why.c_str());
            return 1;
        }
    }
    if (!opt.headless) world.setRealClock([start = std::chrono::steady_clock::now()] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });

    int status = 0;
    try {
        ProjectSettings settings = ProjectSettings::loadFile(dataDir / "scenes/project.json");
        input.setBindings(axisBindings(settings), buttonBindings(settings));
        world.time().targetFrameRate = settings.targetFrameRate;
        SceneLibrary library(world, settings, dataDir);
        library.attach();

        InputSystem inputSystem(input, timeline ? &*timeline : nullptr, opt.headless ? nullptr : presenter.get(),
                                !opt.record.empty());
        world.addSystem(&inputSystem);
        EngineSystems engine(world, library.settings(), presenter ? presenter->screenSize() : Vec2{float(opt.width), float(opt.height)});
        StoreSystem storeSystem(store);
        world.addSystem(&storeSystem);

        std::string file;
        const int index = library.resolveScene(opt.scene, file);
        if (index >= 0) world.loadScene(index);
        else library.loadSceneFile(file);

        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        double fpsClock = 0;
        int fpsFrames = 0;
        for (int frame = 0; opt.frames < 0 || frame < opt.frames; ++frame) {
            float dt = kHeadlessFrame;
            if (!opt.headless) {
                const auto now = Clock::now();
                dt = std::chrono::duration<float>(now - last).count();
                last = now;
                world.time().lastFrameDuration = dt;
            }
            world.runFrame(dt);
            if (!inputSystem.error().empty()) {
                std::fprintf(stderr, "quillfen: %s\n", inputSystem.error().c_str());
                status = 2;
                break;
            }
            if (presenter) presenter->present(world);
            if (presenter && frame == opt.screenshotFrame && !opt.screenshot.empty()) {
                std::string why;
                if (!presenter->writeScreenshot(opt.screenshot, why)) {
                    std::fprintf(stderr, "quillfen: screenshot: %s\n", why.c_str());
                    status = 1;
                }
            }
            if (inputSystem.quit()) break;
            if (!opt.headless) {
                // Pace to the target frame rate when vsync does not.
                const int target = world.time().targetFrameRate;
                if (target > 0) {
                    const auto budget = std::chrono::duration<double>(1.0 / target);
                    const auto spent = Clock::now() - last;
                    if (spent < budget) std::this_thread::sleep_for(budget - spent);
                }
                fpsClock += dt;
                ++fpsFrames;
                if (opt.showFps && fpsClock >= 1.0) {
                    std::fprintf(stderr, "fps %.1f\n", fpsFrames / fpsClock);
                    fpsClock = 0;
                    fpsFrames = 0;
                }
            }
        }
        if (!opt.record.empty() && !writeText(opt.record, inputSystem.recorded().format())) {
            std::fprintf(stderr, "quillfen: cannot write the timeline %s\n", opt.record.c_str());
            status = 1;
        }
        if (store.changed()) store.save();
        if (!opt.dump.empty()) {
            DumpExtras extras;
            extras.store = &store;
            if (auto* rec = dynamic_cast<RecordingHaptics*>(&haptics())) extras.haptics = rec->played();
            if (auto* fa = dynamic_cast<FileAnalytics*>(&analytics())) extras.analytics = fa->events();
            if (!writeText(opt.dump, dumpState(world, extras))) {
                std::fprintf(stderr, "quillfen: cannot write the dump %s\n", opt.dump.c_str());
                status = 1;
            }
        }
        world.removeSystem(&inputSystem);
        world.removeSystem(&storeSystem);
    } catch (const DataError& e) {
        std::fprintf(stderr, "quillfen: %s\n", e.what());
        return 2;
    }
    return status;
}

}  // namespace qf
