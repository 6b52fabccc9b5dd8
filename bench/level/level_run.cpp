// Times the game loop on a benchmark level, the way the peer engine's run is timed: the level
// is built first, then a clock spans exactly the frames asked for, and the result is one line
//   frames=6000 hoops=30/30 elapsed_ms=9.1 first_frame_ms=0.27 walked=1/21
// where hoops counts the rings of /Hoops flown through (hidden) against those reachable in the
// run. The level's colliders are built as it loads, as the peer builds its bodies, before any
// clock; its first frame (where this engine starts the level's components) and the colliders
// that frame makes are timed on their own (first_frame_ms).
//
// With --repeat N it loads and times the level N times in one process, a line each (for a
// profile of many runs under one `perf record --control`).
//
// With --calibrate it plays the same frames on the level and prints, for every route point the
// carrier passes, where the drone was at that moment: bench/make_levels.py puts the rings there.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game_types.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/app/game_session.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/scene/scene_object.hpp"

namespace qf {
namespace {

// The peer's finger: held in frames 1-20, released in 21-40, and so on (frame 1 is our frame
// 0). The first hold is on the start area, which starts the level.
InputTimeline peerFinger(int frames) {
    InputTimeline t;
    for (int f = 0; f < frames; f += 40) {
        t.record(f,
                 f == 0 ? TimelineEvent::touchDownAt("/Base/Canvas/TapToPlay") : TimelineEvent::touchDown({270, 480}));
        t.record(f + 20, TimelineEvent::touchUp());
    }
    return t;
}

int usage() {
    std::fputs("usage: quillfen_level [--calibrate] [--frames N] [--repeat N] LEVEL.json\n", stderr);
    return 2;
}

int runOnce(const std::string& level, int frames, bool calibrate, std::FILE* perfControl);

int run(int argc, char** argv) {
    bool calibrate = false;
    int frames = 6000;
    int repeat = 1;
    std::string level;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--calibrate")
            calibrate = true;
        else if (a == "--frames" && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (a == "--repeat" && i + 1 < argc)
            repeat = std::atoi(argv[++i]);
        else if (!a.empty() && a[0] != '-' && level.empty())
            level = a;
        else
            return usage();
    }
    if (level.empty() || frames <= 0 || repeat <= 0) return usage();

    registerEngineTypes();
    registerGameTypes();
    // Under `perf record --control fifo:CTL`, QF_PERF_CTL=CTL limits the profile to the frames.
    std::FILE* perfControl = std::getenv("QF_PERF_CTL") ? std::fopen(std::getenv("QF_PERF_CTL"), "w") : nullptr;
    int status = 0;
    for (int r = 0; r < repeat && status == 0; ++r) status = runOnce(level, frames, calibrate, perfControl);
    if (perfControl) std::fclose(perfControl);
    return status;
}

int runOnce(const std::string& level, int frames, bool calibrate, std::FILE* perfControl) {
    SessionOptions so;
    so.dataDir = QF_SOURCE_DIR;
    so.scene = level;
    so.timeline = peerFinger(frames + 1);
    GameSession session(std::move(so));
    World& world = session.world();
    SceneObject* carrier = world.find("/Carrier");
    SceneObject* drone = world.find("/Carrier/Drone");
    SceneObject* route = world.find("/Route");
    if (!carrier || !drone || !route) {
        std::fprintf(stderr, "quillfen_level: %s has no /Carrier, /Carrier/Drone or /Route\n", level.c_str());
        return 2;
    }

    if (calibrate) {
        // For each route point, the drone's position when the carrier was closest to it (in x/z).
        const int points = route->childCount();
        std::vector<double> best(static_cast<std::size_t>(points), 1e30);
        std::vector<Vec3> at(static_cast<std::size_t>(points));
        for (int f = 0; f < frames; ++f) {
            session.runFrame();
            const Vec3 c = carrier->position();
            for (int k = 0; k < points; ++k) {
                const Vec3 p = route->child(k)->position();
                const double d = std::hypot(double(c.x - p.x), double(c.z - p.z));
                if (d < best[static_cast<std::size_t>(k)]) {
                    best[static_cast<std::size_t>(k)] = d;
                    at[static_cast<std::size_t>(k)] = drone->position();
                }
            }
        }
        // A point counts as passed when the carrier came by it and then went on.
        std::printf(
            "# route point, the drone's x y z as the carrier passes it (written by quillfen_level --calibrate)\n");
        for (int k = 0; k + 1 < points && best[static_cast<std::size_t>(k + 1)] < 2.0; ++k) {
            const Vec3 d = at[static_cast<std::size_t>(k)];
            std::printf("%d %.4f %.4f %.4f\n", k, double(d.x), double(d.y), double(d.z));
        }
        return 0;
    }

    const SceneObject* hoops = world.find("/Hoops");
    using clock = std::chrono::steady_clock;
    const auto profile = [perfControl](const char* command) {
        if (perfControl) {
            std::fputs(command, perfControl);
            std::fflush(perfControl);
        }
    };
    const auto begun = clock::now();
    session.runFrame();
    // A query sees every collider the first frame has made, so they are built now rather than at
    // the first physics step, inside the clock.
    if (PhysicsSystem* physics = PhysicsSystem::of(world)) physics->raycast(Vec3{}, Vec3{0, -1, 0}, 1.0f);
    const double firstMs = std::chrono::duration<double, std::milli>(clock::now() - begun).count();
    profile("enable\n");
    const auto t0 = clock::now();
    for (int f = 0; f < frames; ++f) session.runFrame();
    const double ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
    profile("disable\n");
    if (!session.inputError().empty()) {
        std::fprintf(stderr, "quillfen_level: %s\n", session.inputError().c_str());
        return 1;
    }
    // Rings the carrier went past are the reachable ones; a passed ring hides itself.
    int passed = 0, reachable = 0;
    const float reach = carrier->position().z;
    if (hoops)
        for (const SceneObject* h : hoops->children()) {
            if (h->position().z >= reach) ++reachable;
            if (!h->activeSelf()) ++passed;
        }
    // How much of the level the physics still walks per step at the end.
    const PhysicsSystem* physics = PhysicsSystem::of(world);
    std::printf("frames=%d hoops=%d/%d elapsed_ms=%.3f first_frame_ms=%.3f walked=%zu/%zu\n", frames, passed, reachable,
                ms, firstMs, physics ? physics->walkedObjectCount() : 0, physics ? physics->objectCount() : 0);
    return 0;
}

}  // namespace
}  // namespace qf

int main(int argc, char** argv) {
    try {
        return qf::run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillfen_level: %s\n", e.what());
        return 2;
    }
}
