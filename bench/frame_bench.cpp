// Whole-game benchmarks, headless: loading each scene of the build list, one frame of steady
// play in each (after a scripted start, the finger held for 20 frames and released for 20,
// over and over), and the two hoop-flight benchmark levels under bench/.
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
void steadyFrames(benchmark::State& state, const std::string& scene, int hold, int release) {
    registerAll();
    SessionOptions so;
    so.dataDir = kData;
    so.scene = scene;
    so.timeline = holdAndRelease(1'000'000, hold, release);
    GameSession session(std::move(so));
    session.runFrames(120);  // start the level and build the pools
    if (!session.inputError().empty()) state.SkipWithError(session.inputError().c_str());
    for (auto _ : state) session.runFrame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Held a little longer than released, the drone of the hoop scenes stays clear for a while.
void BM_SteadyFrame(benchmark::State& state) { steadyFrames(state, std::to_string(state.range(0)), 22, 18); }

void registerSceneBenchmarks() {
    const int n = sceneCount();
    auto* load = benchmark::RegisterBenchmark("BM_SceneLoad", BM_SceneLoad)->Unit(benchmark::kMillisecond);
    auto* frame =
        benchmark::RegisterBenchmark("BM_SteadyFrame", BM_SteadyFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);
    for (int i = 0; i < n; ++i) {
        load->Arg(i);
        frame->Arg(i);
    }
    // The cannon's turns: aiming with the finger held, then a volley, its flight and the border's
    // count; three such turns fill the measured frames before the level can end.
    benchmark::RegisterBenchmark("BM_CannonTurnFrame", [](benchmark::State& s) { steadyFrames(s, "cannon", 160, 110); })
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(700);
    for (const char* level : {"bench/hoops_small.json", "bench/hoops_big.json"})
        if (std::filesystem::exists(kData / level))
            benchmark::RegisterBenchmark((std::string("BM_BenchLevelFrame/") + level).c_str(),
                                         [level](benchmark::State& s) { steadyFrames(s, level, 20, 20); })
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(4000);
}

const bool registered = (registerSceneBenchmarks(), true);

}  // namespace
}  // namespace qf
