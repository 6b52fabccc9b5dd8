// Whole-game benchmarks, headless: loading each scene of the build list, one frame of steady
// play in each (after a scripted start, the finger held for 20 frames and released for 20,
// over and over), one frame of each character mode as it is played, and the two hoop-flight
// benchmark levels under bench/.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "game_types.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/app/game_session.hpp"
#include "platform/app/scripted_input.hpp"
#include "platform/input/input_timeline.hpp"

namespace qf {
namespace {

const std::filesystem::path kData = QF_SOURCE_DIR;

void registerAll() {
    static const bool once = (registerEngineTypes(), registerGameTypes(), true);
    (void)once;
}

int sceneCount() {
    registerAll();
    SessionOptions so;
    so.dataDir = kData;
    GameSession s(so);
    return s.world().sceneCount();
}

void BM_SceneLoad(benchmark::State& state) {
    registerAll();
    for (auto _ : state) {
        SessionOptions so;
        so.dataDir = kData;
        so.scene = std::to_string(state.range(0));
        GameSession session(std::move(so));
        benchmark::DoNotOptimize(session.world().roots().size());
    }
}

// Frames of play after a scripted start; the iteration count is fixed so that every measured
// frame is one of play, not of the page after the level's end.
void steadyFrames(benchmark::State& state, const std::string& scene, InputTimeline timeline, Vec2 screen = {540, 960}) {
    registerAll();
    SessionOptions so;
    so.dataDir = kData;
    so.scene = scene;
    so.screenSize = screen;
    so.timeline = std::move(timeline);
    GameSession session(std::move(so));
    session.runFrames(120);  // start the level and build the pools
    if (!session.inputError().empty()) state.SkipWithError(session.inputError().c_str());
    for (auto _ : state) session.runFrame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// One frame of the level's end: the recorded careful flight is played up to just before the
// finish, then every measured frame is of the win, the glide over the runway, the drop onto the
// closing block and the win page with its diamonds flying into the counter.
void BM_LevelEndFrame(benchmark::State& state) {
    registerAll();
    SessionOptions so;
    so.dataDir = kData;
    so.scene = "0";
    TimelineResult flight = InputTimeline::loadFile((kData / "tests/hoops/data/runway.txt").string());
    if (!flight.ok()) return state.SkipWithError(flight.error.c_str());
    so.timeline = std::move(flight.timeline);
    GameSession session(std::move(so));
    session.runFrames(1800);
    for (auto _ : state) session.runFrame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LevelEndFrame)->Unit(benchmark::kMicrosecond)->Iterations(450);

// Held a little longer than released, the drone of the hoop scenes stays clear for a while.
void BM_SteadyFrame(benchmark::State& state) {
    steadyFrames(state, std::to_string(state.range(0)), holdAndRelease(1'000'000, 22, 18));
}

// The character modes as a player plays them (pixels of a 1080x1920 screen): the runner walks
// slowly on a slightly pushed stick and weaves, the snake's arm is dragged clear of the red block
// and sways there, the keyboard figure walks right and left by turns. None reaches the level's end
// within the frames.
void BM_CharacterFrame(benchmark::State& state, const std::string& scene) {
    std::string text = "10 touch-down @/Base/Canvas/TapToPlay\n12 touch-up\n";
    if (scene == "runner") {
        text += "20 touch-down 540 500\n";
        for (int f = 21; f < 900; f += 30)
            text += std::to_string(f) + " touch-move " + (f % 60 == 21 ? "520" : "560") + " 530\n";
    } else if (scene == "snake") {
        text += "20 touch-down 300 700\n";
        for (int f = 21, x = 300; f < 900; f += f < 32 ? 1 : 30) {
            x += f < 32 ? 40 : (f % 60 == 2 ? 20 : -20);
            text += std::to_string(f) + " touch-move " + std::to_string(x) + " 700\n";
        }
    } else {
        for (int f = 20; f < 900; f += 60) {
            const char* key = f % 120 == 20 ? "right" : "left";
            text += std::to_string(f) + " key-down " + key + "\n" + std::to_string(f + 59) + " key-up " + key + "\n";
        }
    }
    auto parsed = InputTimeline::parse(text, "character.txt");
    if (!parsed.ok()) return state.SkipWithError(parsed.error.c_str());
    steadyFrames(state, scene, std::move(parsed.timeline), {1080, 1920});
}

void registerSceneBenchmarks() {
    const int n = sceneCount();
    auto* load = benchmark::RegisterBenchmark("BM_SceneLoad", BM_SceneLoad)->Unit(benchmark::kMillisecond);
    auto* frame =
        benchmark::RegisterBenchmark("BM_SteadyFrame", BM_SteadyFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);
    for (int i = 0; i < n; ++i) {
        load->Arg(i);
        frame->Arg(i);
    }
    for (const char* scene : {"runner", "snake", "keyboard"})
        benchmark::RegisterBenchmark((std::string("BM_CharacterFrame/") + scene).c_str(),
                                     [scene](benchmark::State& s) { BM_CharacterFrame(s, scene); })
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(600);
    // The cannon's turns: aiming with the finger held, then a volley, its flight and the border's
    // count; three such turns fill the measured frames before the level can end.
    benchmark::RegisterBenchmark(
        "BM_CannonTurnFrame",
        [](benchmark::State& s) { steadyFrames(s, "cannon", holdAndRelease(1'000'000, 160, 110)); })
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(700);
    for (const char* level : {"bench/hoops_small.json", "bench/hoops_big.json"})
        if (std::filesystem::exists(kData / level))
            benchmark::RegisterBenchmark(
                (std::string("BM_BenchLevelFrame/") + level).c_str(),
                [level](benchmark::State& s) { steadyFrames(s, level, holdAndRelease(1'000'000, 20, 20)); })
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(4000);
}

const bool registered = (registerSceneBenchmarks(), true);

}  // namespace
}  // namespace qf
