#include "platform/app/app.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "platform/app/game_session.hpp"
#include "platform/app/options.hpp"
#include "platform/backend/backend.hpp"
#include "platform/kits/analytics.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/render/image.hpp"

namespace qf {

namespace {

bool writeText(const std::string& file, const std::string& text) {
    if (file == "-") {
        std::cout << text << std::flush;
        return bool(std::cout);
    }
    std::ofstream out(file, std::ios::binary);
    out << text;
    return bool(out);
}

}  // namespace

int runGame(int argc, const char* const* argv, MakeSessionTools makeTools) {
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
    if (opt.tools && !makeTools) {
        std::fprintf(stderr,
                     "quillfen: --tools: this is the player's build; the level maker's tools are in quillfen_tools\n");
        return 2;
    }
    if (auto problem = checkOutputFiles(opt)) {
        std::fprintf(stderr, "quillfen: %s\n", problem->c_str());
        return 2;
    }

    std::unique_ptr<Backend> platform = makePlatformBackend();

    SessionOptions so;
    so.platform = platform.get();
    so.seed = sessionSeed(opt, static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    so.dataDir = opt.dataDir;
    so.scene = opt.scene;
    // A scene file named from the current folder is taken from there; otherwise names and
    // files are looked up in the data folder.
    if (std::error_code ec;
        opt.scene.find(".json") != std::string::npos && std::filesystem::is_regular_file(opt.scene, ec))
        so.scene = std::filesystem::absolute(opt.scene).string();
    so.prefs = opt.prefs.empty() ? platform->defaultPreferenceName() : opt.prefs;
    so.analytics = opt.analytics.empty() ? platform->defaultAnalyticsName() : opt.analytics;
    so.recordInput = !opt.record.empty();
    so.screenSize = {float(opt.width), float(opt.height)};
    so.sound = !opt.headless;
    so.realTime = !opt.headless && !opt.fixedStep;
    so.makeTools = makeTools;
    so.dumpFile = opt.dump;
    so.writeBehind = true;
    if (!opt.input.empty()) {
        TimelineResult r = InputTimeline::loadFile(opt.input);
        if (!r.ok()) {
            std::fprintf(stderr, "quillfen: %s\n", r.error.c_str());
            return 2;
        }
        so.timeline = std::move(r.timeline);
    }

    // A window to play in, or an offscreen surface when a headless run wants a screenshot.
    std::unique_ptr<Display> display;
    if (!opt.headless || !opt.screenshot.empty()) {
        DisplayDesc desc;
        desc.offscreen = opt.headless;
        desc.width = opt.width;
        desc.height = opt.height;
        std::string why;
        display = platform->openDisplay(desc, why);
        if (!display) {
            std::fprintf(stderr, "quillfen: cannot open a %s: %s\n", opt.headless ? "drawing surface" : "window",
                         why.c_str());
            return 1;
        }
        so.display = display.get();
    }

    // What the frames use lives on the heap, owned by the frame callback: a browser's loop
    // never returns here, and unwinding this stack to hand control back to the page runs its
    // destructors.
    struct Run {
        AppOptions opt;
        std::unique_ptr<Backend> platform;
        std::unique_ptr<Display> display;
        std::optional<GameSession> session;
        int status = 0;
        int frame = 0;
        double fpsStart = 0;
        int fpsFrames = 0;
        double fpsBusy = 0;

        // After the last frame; on a platform whose loop never returns, by the last frame.
        void finish() {
            // The seed goes with the timeline: replayed with it, the same layout comes back.
            const std::string seedLine = "# recorded with --seed " + std::to_string(session->seed()) + "\n";
            if (!opt.record.empty() && !writeText(opt.record, seedLine + session->recordedInput().format())) {
                std::fprintf(stderr, "quillfen: cannot write the timeline %s\n", opt.record.c_str());
                status = 1;
            }
            if (!opt.dump.empty() && !writeText(opt.dump, session->dump())) {
                std::fprintf(stderr, "quillfen: cannot write the dump %s\n", opt.dump.c_str());
                status = 1;
            }
            // Exit 1: the run itself was sound, but its progress did not reach the disk.
            if (!session->saveStore()) {
                std::fprintf(stderr, "quillfen: the preferences could not be written to %s\n",
                             session->store().path().c_str());
                if (status == 0) status = 1;
            }
        }

        FrameResult step() {
            const double began = opt.showFps ? platform->now() : 0.0;
            // Headless, the picture is all the drawing is for.
            if (opt.headless) session->setDrawing(frame == opt.screenshotFrame);
            FrameResult r = session->step();
            if (!session->inputError().empty()) {
                std::fprintf(stderr, "quillfen: %s\n", session->inputError().c_str());
                status = 2;
            }
            if (display && frame == opt.screenshotFrame && !opt.screenshot.empty()) {
                try {
                    display->readPixels().writePng(opt.screenshot);
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "quillfen: screenshot: %s\n", e.what());
                    status = 1;
                }
            }
            ++frame;
            if (opt.frames >= 0 && frame >= opt.frames) r.keepGoing = false;
            if (opt.showFps && !opt.headless) {
                ++fpsFrames;
                const double now = platform->now();
                // Busy: the share of the time spent making frames, the rest waiting for the
                // next one; what is left before a frame rate cannot be held.
                fpsBusy += now - began;
                if (now - fpsStart >= 1.0) {
                    std::fprintf(stderr, "fps %.1f busy %.0f%%\n", fpsFrames / (now - fpsStart),
                                 100.0 * fpsBusy / (now - fpsStart));
                    fpsStart = now;
                    fpsFrames = 0;
                    fpsBusy = 0;
                }
            }
            if (!r.keepGoing) finish();
            return r;
        }
    };
    auto run = std::make_shared<Run>();
    run->opt = opt;
    run->platform = std::move(platform);
    run->display = std::move(display);
    try {
        GameSession& session = run->session.emplace(std::move(so));
        World& world = session.world();
        session.engine().analytics().setClock([&world] { return world.time().time; });
        if (opt.frames == 0) {
            run->finish();
            return run->status;
        }
        run->fpsStart = run->platform->now();
        run->platform->runFrames([run] { return run->step(); });
    } catch (const DataError& e) {
        std::fprintf(stderr, "quillfen: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        // A graphics driver that refuses a shader, say: say so rather than end without a word.
        std::fprintf(stderr, "quillfen: %s\n", e.what());
        return 1;
    }
    return run->status;
}

}  // namespace qf
