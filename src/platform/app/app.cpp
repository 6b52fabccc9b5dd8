#include "platform/app/app.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include "platform/app/game_session.hpp"
#include "platform/app/options.hpp"
#include "platform/app/presenter.hpp"
#include "platform/kits/analytics.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/math/random.hpp"

namespace qf {

namespace {

constexpr float kHeadlessFrame = 1.0f / 60.0f;

bool writeText(const std::string& file, const std::string& text) {
    if (file == "-") {
        std::cout << text << std::flush;
        return bool(std::cout);
    }
    std::ofstream out(file, std::ios::binary);
    out << text;
    return bool(out);
}

// Sleeps what is left of the frame's share of a second when the display does not pace us.
void paceFrame(std::chrono::steady_clock::time_point frameStart, int targetFrameRate) {
    if (targetFrameRate <= 0) return;
    const auto budget = std::chrono::duration<double>(1.0 / targetFrameRate);
    const auto spent = std::chrono::steady_clock::now() - frameStart;
    if (spent < budget) std::this_thread::sleep_for(budget - spent);
}

}  // namespace

int runGame(int argc, const char* const* argv) {
    auto parsed = parseCommandLine(argc, argv);
    if (auto* err = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "quillfen: %s\n", err->c_str());
        return 2;
    }
    const AppOptions opt = std::get<AppOptions>(parsed);
    if (opt.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (auto problem = checkOutputFiles(opt)) {
        std::fprintf(stderr, "quillfen: %s\n", problem->c_str());
        return 2;
    }

    gameRandom().seed(opt.seed);
    setHapticsBackend(std::make_unique<RecordingHaptics>());
    auto analyticsKit = std::make_unique<FileAnalytics>(opt.analytics.empty() ? defaultAnalyticsPath()
                                                                              : std::filesystem::path(opt.analytics));
    FileAnalytics* analyticsFile = analyticsKit.get();
    setAnalyticsBackend(std::move(analyticsKit));

    SessionOptions so;
    so.dataDir = opt.dataDir;
    so.scene = opt.scene;
    // A scene file named from the current folder is taken from there; otherwise names and
    // files are looked up in the data folder.
    if (std::error_code ec; opt.scene.find(".json") != std::string::npos && std::filesystem::is_regular_file(opt.scene, ec))
        so.scene = std::filesystem::absolute(opt.scene).string();
    so.prefs = opt.prefs.empty() ? defaultPreferencePath() : std::filesystem::path(opt.prefs);
    so.recordInput = !opt.record.empty();
    so.screenSize = {float(opt.width), float(opt.height)};
    if (!opt.input.empty()) {
        TimelineResult r = InputTimeline::loadFile(opt.input);
        if (!r.ok()) {
            std::fprintf(stderr, "quillfen: %s\n", r.error.c_str());
            return 2;
        }
        so.timeline = std::move(r.timeline);
    }

    // A window to play in, or an offscreen surface when a headless run wants a screenshot.
    std::unique_ptr<Presenter> presenter;
    if (!opt.headless || !opt.screenshot.empty()) {
        std::string why;
        presenter = makePresenter(opt, opt.headless, why);
        if (!presenter) {
            std::fprintf(stderr, "quillfen: cannot open a %s: %s\n", opt.headless ? "drawing surface" : "window",
                         why.c_str());
            return 1;
        }
        so.screenSize = presenter->screenSize();
        if (!opt.headless) so.presenter = presenter.get();
    }

    int status = 0;
    try {
        GameSession session(std::move(so));
        World& world = session.world();
        analyticsFile->setClock([&world] { return world.time().time; });
        if (!opt.headless)
            world.setRealClock([start = std::chrono::steady_clock::now()] {
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            });

        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        double fpsClock = 0;
        int fpsFrames = 0;
        for (int frame = 0; opt.frames < 0 || frame < opt.frames; ++frame) {
            const auto frameStart = Clock::now();
            float dt = kHeadlessFrame;
            if (!opt.headless) {
                dt = std::chrono::duration<float>(frameStart - last).count();
                last = frameStart;
                world.time().lastFrameDuration = dt;
            }
            session.runFrame(dt);
            if (!session.inputError().empty()) {
                std::fprintf(stderr, "quillfen: %s\n", session.inputError().c_str());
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
            if (session.quitRequested()) break;
            if (!opt.headless) {
                paceFrame(frameStart, world.time().targetFrameRate);
                fpsClock += dt;
                ++fpsFrames;
                if (opt.showFps && fpsClock >= 1.0) {
                    std::fprintf(stderr, "fps %.1f\n", fpsFrames / fpsClock);
                    fpsClock = 0;
                    fpsFrames = 0;
                }
            }
        }
        if (!opt.record.empty() && !writeText(opt.record, session.recordedInput().format())) {
            std::fprintf(stderr, "quillfen: cannot write the timeline %s\n", opt.record.c_str());
            status = 1;
        }
        if (!opt.dump.empty() && !writeText(opt.dump, session.dump())) {
            std::fprintf(stderr, "quillfen: cannot write the dump %s\n", opt.dump.c_str());
            status = 1;
        }
        // Exit 1: the run itself was sound, but its progress did not reach the disk.
        if (!session.saveStore()) {
            std::fprintf(stderr, "quillfen: the preferences could not be written to %s\n",
                         session.store().path().c_str());
            if (status == 0) status = 1;
        }
    } catch (const DataError& e) {
        std::fprintf(stderr, "quillfen: %s\n", e.what());
        return 2;
    }
    return status;
}

}  // namespace qf
