// Soak run: many frames of random touches and keys over every scene of the build list,
// while the game is pushed through its pages and scene changes. Fails when a transform
// turns NaN, memory keeps growing, the preference file does not load back as saved, or anything
// crashes; prints frames per second.
//
//   quillfen_soak [--frames N] [--seed S]      (default 100000 frames)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "../support/temp_folder.hpp"
#include "game_types.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/app/game_session.hpp"
#include "platform/math/random.hpp"
#include "platform/scene/types.hpp"

namespace {

using namespace qf;

long residentKiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The first broken transform below an object, or nullptr.
const SceneObject* brokenTransform(const SceneObject& o) {
    if (!finite(o.localPosition()) || !finite(o.localScale()) || !std::isfinite(o.localRotation().w)) return &o;
    for (const SceneObject* c : o.children())
        if (const SceneObject* b = brokenTransform(*c)) return b;
    return nullptr;
}

// A timeline of random play: holds and drags anywhere, taps, and the keys the game reads.
InputTimeline randomTimeline(int frames, Random& rng, Vec2 screen) {
    InputTimeline t;
    static const Key keys[] = {Key::S, Key::Space, Key::Left, Key::Right, Key::Up, Key::Down, Key::A, Key::D};
    bool down = false;
    Key held = Key::None;
    for (int f = 0; f < frames; ++f) {
        const int roll = rng.range(0, 100);
        const Vec2 p{rng.range(0.f, screen.x), rng.range(0.f, screen.y)};
        if (!down && roll < 8) {
            t.record(f, TimelineEvent::touchDown(p));
            down = true;
        } else if (down && roll < 6) {
            t.record(f, TimelineEvent::touchUp());
            down = false;
        } else if (down && roll < 40) {
            t.recordMove(f, p);
        }
        if (held == Key::None && roll > 97) {
            held = keys[rng.range(0, 8)];
            t.record(f, TimelineEvent::keyDown(held));
        } else if (held != Key::None && roll > 90) {
            t.record(f, TimelineEvent::keyUp(held));
            held = Key::None;
        }
    }
    return t;
}

// Presses one of the game manager's page operations, as the page buttons would.
void pushPages(World& world, Random& rng) {
    static const char* ops[] = {"PlayAgain", "PrepareLevel", "Prepare", "NextLevel", "DEBUGlevel", "LevelFailed"};
    for (Component* c : world.components())
        if (c->typeName() == "GameManager" && c->isActiveAndEnabled()) {
            invokeOperation(*c, ops[rng.range(0, 6)]);
            return;
        }
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 100000;
    uint64_t seed = 7;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view a = argv[i];
        if (a == "--frames")
            frames = std::atoi(argv[i + 1]);
        else if (a == "--seed")
            seed = std::strtoull(argv[i + 1], nullptr, 10);
    }
    registerEngineTypes();
    registerGameTypes();
    Random rng(seed);

    int scenes = 0;
    {
        SessionOptions probe;
        GameSession s(probe);
        scenes = s.world().sceneCount();
    }
    const int perScene = std::max(1, frames / std::max(1, scenes));
    // The progress goes through a real file, as a player's does: each scene's run starts from
    // what the run before saved.
    const testing_support::TempFolder prefsFolder("qf-soak");
    const std::filesystem::path prefs = prefsFolder.path() / "prefs.txt";
    const auto start = std::chrono::steady_clock::now();
    long long done = 0;
    for (int scene = 0; scene < scenes; ++scene) {
        SessionOptions so;
        so.scene = std::to_string(scene);
        so.prefs = prefs;
        so.seed = seed + static_cast<uint64_t>(scene);
        so.timeline = randomTimeline(perScene, rng, so.screenSize);
        GameSession session(std::move(so));
        const std::string startName = session.world().sceneName();
        long warmKiB = 0;
        for (int f = 0; f < perScene; ++f) {
            session.runFrame();
            ++done;
            if (f % 600 == 300) pushPages(session.world(), rng);
            if (f % 100 == 0)
                for (const SceneObject* r : session.world().roots())
                    if (const SceneObject* b = brokenTransform(*r)) {
                        std::fprintf(stderr, "soak: scene %d frame %d: transform of %s is not finite\n", scene, f,
                                     b->path().c_str());
                        return 1;
                    }
            if (f == perScene / 5) warmKiB = residentKiB();
        }
        const long endKiB = residentKiB();
        // After the pools are built, play must not keep taking memory.
        if (warmKiB > 0 && endKiB - warmKiB > 32 * 1024) {
            std::fprintf(stderr, "soak: scene %d: memory grew from %ld KiB to %ld KiB\n", scene, warmKiB, endKiB);
            return 1;
        }
        PreferenceStore reloaded;
        std::string warning;
        if (!session.saveStore() || !reloaded.load(session.engine().storage(), prefs, warning) ||
            reloaded.entries() != session.store().entries()) {
            std::fprintf(stderr, "soak: scene %d: the preference file did not load back as saved %s\n", scene,
                         warning.c_str());
            return 1;
        }
        std::printf("from scene %d (%s, ended in %s): %d frames, memory %ld KiB -> %ld KiB, %zu stored values\n", scene,
                    startName.c_str(), session.world().sceneName().c_str(), perScene, warmKiB, endKiB,
                    reloaded.entries().size());
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("soak: %lld frames in %.1f s: %.0f frames per second\n", done, secs, done / secs);
    return 0;
}
