// Once the pools are built, a frame of play allocates nothing: this binary counts every heap
// allocation and plays each mode with a steady input pattern.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "../support/temp_folder.hpp"
#include "flow/game_manager.hpp"
#include "game_types.hpp"
#include "heap_counter.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/app/game_session.hpp"
#include "platform/audio/audio_components.hpp"
#include "platform/backend/backend.hpp"
#include "platform/physics/physics_heap.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/tools/dev_tools.hpp"

namespace qf {
namespace {

SessionOptions hoopFlight(const char* timeline = nullptr) {
    registerEngineTypes();
    registerGameTypes();
    SessionOptions so;
    so.dataDir = QF_SOURCE_DIR;
    so.scene = "hoops";
    if (timeline) {
        TimelineResult flight = InputTimeline::loadFile(std::string(QF_SOURCE_DIR "/tests/hoops/data/") + timeline);
        if (!flight.ok()) ADD_FAILURE() << flight.error;
        so.timeline = std::move(flight.timeline);
    }
    return so;
}

// Whether a level is still being played.
bool stillPlaying(GameSession& session) {
    for (Component* c : session.world().components())
        if (c->typeName() == "GameManager")
            if (const FieldInfo* f = c->type().field("gameOver")) return !*static_cast<bool*>(f->access(*c));
    return false;
}

// Heap allocations made while `run` runs, with the physics library's share.
struct Allocations {
    long all = 0, physics = 0;
    bool operator==(long n) const { return all == n; }
};
std::ostream& operator<<(std::ostream& out, const Allocations& a) {
    return out << a.all << " heap allocations (" << a.physics << " of them in the physics library)";
}
template <class Run>
Allocations allocationsDuring(Run&& run) {
    heap::setTrace(std::getenv("QF_ALLOC_TRACE") != nullptr);
    const long all = heap::allocations(), physics = physicsHeapAllocations();
    run();
    heap::setTrace(false);
    return {heap::allocations() - all, physicsHeapAllocations() - physics};
}
Allocations allocationsOver(GameSession& session, int frames) {
    return allocationsDuring([&] { session.runFrames(frames); });
}

TEST(SteadyPlay, AFrameOfHoopFlightAllocatesNothing) {
    // The recorded careful flight: it flies through rings during the count and is still
    // playing when the count ends.
    GameSession session(hoopFlight("win.txt"));
    // Warm-up: the level starts, the pools fill, every list reaches its working size.
    session.runFrames(300);
    ASSERT_TRUE(session.inputError().empty()) << session.inputError();
    ASSERT_NE(session.world().find("/Base/Game"), nullptr);

    // Rings flown through in the count: their contact bindings and wobble sounds are covered too.
    const auto wobbles = [&] {
        int n = 0;
        for (const char* path : {"/Base/Sounds/Wobble1", "/Base/Sounds/Wobble2"})
            n += session.world().find(path)->component<AudioSource>()->plays();
        return n;
    };
    const int wobblesBefore = wobbles();

    const Allocations during = allocationsOver(session, 600);
    EXPECT_EQ(during, 0) << during << " in 600 frames of play (QF_ALLOC_TRACE=1 shows where)";
    EXPECT_GT(wobbles(), wobblesBefore);
    EXPECT_TRUE(stillPlaying(session)) << "the count must cover steady play, not a level's end";
}

TEST(SteadyPlay, AnOpenInspectorAllocatesNothingIdleOrShowingASelection) {
    // A player's run makes no tools at all; the counts above are of such runs.
    EXPECT_EQ(GameSession(hoopFlight()).tools(), nullptr);

    // Nothing selected; the drone, whose transform moves and whose fields hold numbers, flags,
    // vectors and references; the manager, with texts and many references.
    for (const char* selection : {"", "/Carrier/Drone", "/Base/Game"}) {
        SCOPED_TRACE(selection);
        // The start page with no input: the panel would take the recorded flight's touches.
        SessionOptions so = hoopFlight();
        so.makeTools = &makeDevTools;
        GameSession session(std::move(so));
        DevTools& tools = static_cast<DevTools&>(*session.tools());
        tools.panel.open = true;
        if (*selection) {
            ASSERT_TRUE(tools.inspector.select(selection));
        }
        // The panel's work of a drawn frame, apart from the GL calls.
        auto frame = [&] {
            session.step();
            tools.panel.frame(session.world(), {540, 960}, 1.0f / 60);
        };
        for (int i = 0; i < 300; ++i) frame();
        ASSERT_TRUE(session.inputError().empty()) << session.inputError();

        const Allocations during = allocationsDuring([&] {
            for (int i = 0; i < 600; ++i) frame();
        });
        EXPECT_EQ(during, 0) << during << " in 600 frames with the inspector open (QF_ALLOC_TRACE=1 shows where)";
    }
}

TEST(SteadyPlay, TheLevelsEndAllocatesNothing) {
    // The careful flight over the pits, the finish, the glide, the drop onto the closing block,
    // the win page and its diamonds flying into the counter.
    GameSession session(hoopFlight("runway.txt"));
    session.runFrames(1400);
    ASSERT_TRUE(session.inputError().empty()) << session.inputError();
    const Allocations during = allocationsOver(session, 900);
    EXPECT_EQ(during, 0) << during << " over the level's end (QF_ALLOC_TRACE=1 shows where)";
    int paid = 0;
    for (Component* c : session.world().components())
        if (c->typeName() == "LevelEndingMultipl")
            if (const FieldInfo* hit = c->type().field("hit"); hit && *static_cast<bool*>(hit->access(*c)))
                paid = *static_cast<int32_t*>(c->type().field("multiPl")->access(*c));
    EXPECT_EQ(paid, 10) << "the count covers the landing";
}

// The fountain yard with the player's jet swept over the targets, the pool and open ground in
// holds and releases, the tank never running dry and no target filled: play goes on throughout.
SessionOptions fountainSweep() {
    SessionOptions so = hoopFlight();
    so.scene = "water";
    TimelineResult sweep = InputTimeline::loadFile(QF_SOURCE_DIR "/tests/feedback/data/fountain_sweep.txt");
    if (!sweep.ok()) ADD_FAILURE() << sweep.error;
    so.timeline = std::move(sweep.timeline);
    return so;
}

TEST(SteadyPlay, AFrameOfTheWaterJetAllocatesNothing) {
    // The warm-up sweeps every length of jet, hit and no hit; the count covers holds and releases.
    GameSession session(fountainSweep());
    session.runFrames(300);
    ASSERT_NE(session.world().find("/Nozzle"), nullptr);
    const Allocations during = allocationsOver(session, 320);
    EXPECT_EQ(during, 0) << during << " in 320 frames of the jet (QF_ALLOC_TRACE=1 shows where)";
    EXPECT_TRUE(stillPlaying(session)) << "the count must cover steady play, not a level's end";
}

TEST(SteadyPlay, DrawingTheWaterJetAllocatesNothing) {
    // The same, drawn offscreen: the depth pass, the normals camera, the water and the jet.
    if (!std::getenv("MESA_SHADER_CACHE_DIR")) setenv("MESA_SHADER_CACHE_DIR", "/tmp/qf-alloc-mesa-cache", 1);
    // Kept to the end of the process: llvmpipe loses a few bytes when a display that has drawn
    // is closed, which the leak checker would report.
    struct Gl {
        std::unique_ptr<Backend> platform;
        std::unique_ptr<Display> display;
        std::string failure;
    };
    static Gl& gl = *[] {
        auto* made = new Gl;
        made->platform = makePlatformBackend();
        DisplayDesc desc;
        desc.offscreen = true;
        desc.width = 270;
        desc.height = 480;
        made->display = made->platform->openDisplay(desc, made->failure);
        return made;
    }();
    Display* display = gl.display.get();
    if (!display) GTEST_SKIP() << "no GL: " << gl.failure;
    SessionOptions so = fountainSweep();
    so.display = display;
    heap::setDriverLoaded();
    GameSession session(std::move(so));
    session.runFrames(300);
    const Allocations during = allocationsOver(session, 120);
    EXPECT_EQ(during, 0) << during << " in 120 drawn frames of the jet (QF_ALLOC_TRACE=1 shows where)";
}

TEST(SteadyPlay, EnablingAListeningComponentAgainAllocatesNothing) {
    GameSession session(hoopFlight());
    session.runFrames(10);
    // The drone controller listens to three events; a disable drops them, an enable subscribes again.
    Component* drone = nullptr;
    for (Component* c : session.world().components())
        if (c->typeName() == "DroneControl") drone = c;
    ASSERT_NE(drone, nullptr);
    ASSERT_TRUE(drone->isActiveAndEnabled());
    const std::size_t listening = session.world().events<GameManagerEvents>().OnLevelEnd.subscriberCount();
    drone->setEnabled(false);
    ASSERT_EQ(session.world().events<GameManagerEvents>().OnLevelEnd.subscriberCount(), listening - 1);
    drone->setEnabled(true);

    const Allocations during = allocationsDuring([&] {
        for (int i = 0; i < 100; ++i) {
            drone->setEnabled(false);
            drone->setEnabled(true);
        }
    });
    EXPECT_EQ(during, 0) << during << " in 100 disable-enable rounds";
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

// The cannon scene played from a timeline: `warm` frames first, then the heap allocations of
// the next `measured` frames (QF_ALLOC_TRACE=1 prints where each comes from).
Allocations cannonAllocations(const std::string& timeline, int warm, int measured) {
    registerEngineTypes();
    registerGameTypes();
    SessionOptions so;
    so.dataDir = QF_SOURCE_DIR;
    so.scene = "cannon";
    so.timeline = InputTimeline::parse(timeline, "cannon.txt").timeline;
    GameSession session(std::move(so));
    session.runFrames(warm);
    EXPECT_TRUE(session.inputError().empty()) << session.inputError();
    return allocationsOver(session, measured);
}

// Aiming back and forth with the finger down: the marker, the dots and the turn allocate nothing.
TEST(SteadyPlay, AFrameOfCannonAimingAllocatesNothing) {
    std::string timeline = "5 touch-down @/Base/Canvas/TapToPlay\n10 touch-up\n100 touch-down 270 300\n";
    for (int f = 110; f < 1000; f += 10)
        timeline += std::to_string(f) + " touch-move " + std::to_string(f % 20 == 0 ? 300 : 240) + " 300\n";
    EXPECT_EQ(cannonAllocations(timeline, 200, 600), 0) << "in 600 frames of aiming";
}

// The first volley: the press, every shot, the flights and the freeze, each routine and turn
// event running for the first time.
TEST(SteadyPlay, AFirstVolleyAllocatesNothing) {
    EXPECT_EQ(cannonAllocations(
                  "5 touch-down @/Base/Canvas/TapToPlay\n10 touch-up\n40 touch-down 270 300\n45 touch-up\n", 30, 250),
              0);
}

// A whole second volley, from the press through every shot, the flights and the border's freeze:
// its routine reuses the frame of the first's, and its three projectiles fly for the first time,
// joining the simulation in records reserved when the pool was built.
TEST(SteadyPlay, ASecondVolleyAllocatesNothing) {
    EXPECT_EQ(
        cannonAllocations("5 touch-down @/Base/Canvas/TapToPlay\n10 touch-up\n40 touch-down 270 300\n45 touch-up\n"
                          "300 touch-down 270 300\n310 touch-move 230 300\n320 touch-up\n",
                          290, 250),
        0);
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

// A character scene started from its start area, then 600 frames of play with the given
// input held: the runner creeping ahead on a barely pushed stick, the snake arm dragged aside
// and its chain held out, the keyboard character standing.
Allocations characterModeAllocations(const char* scene, const char* heldInput) {
    registerEngineTypes();
    registerGameTypes();
    SessionOptions so;
    so.dataDir = QF_SOURCE_DIR;
    so.scene = scene;
    so.screenSize = {1080, 1920};
    std::string text = "10 touch-down @/Base/Canvas/TapToPlay\n12 touch-up\n";
    text += heldInput;
    auto parsed = InputTimeline::parse(text, "held.txt");
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    so.timeline = std::move(parsed.timeline);
    GameSession session(std::move(so));
    session.runFrames(300);
    EXPECT_TRUE(session.inputError().empty()) << session.inputError();
    return allocationsOver(session, 600);
}

TEST(SteadyPlay, AFrameOfEachCharacterModeAllocatesNothing) {
    EXPECT_EQ(characterModeAllocations("runner", "20 touch-down 540 500\n21 touch-move 540 509\n"), 0);
    // The arm dragged right, clear of the red block's track, and held there.
    std::string aside = "20 touch-down 300 700\n";
    for (int f = 21; f <= 32; ++f)
        aside += std::to_string(f) + " touch-move " + std::to_string(300 + 40 * (f - 20)) + " 700\n";
    EXPECT_EQ(characterModeAllocations("snake", aside.c_str()), 0);
    EXPECT_EQ(characterModeAllocations("keyboard", ""), 0);
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

// A whole level as the player's binary plays it: the preference file and the analytics lines on
// disk, written by their own threads. Counted from the frame after the press that starts the
// level through its end and the page after it, with a press on that page.
struct WholeLevel {
    const char* scene;
    const char* timeline;  // under tests/
    int startFrame;        // the first frame of play
    int frames;
    bool ends = true;  // the keyboard yard has no end
};

std::string wholeLevelAllocations(const WholeLevel& level) {
    registerEngineTypes();
    registerGameTypes();
    testing_support::TempFolder folder("qf-alloc-files");
    SessionOptions so;
    so.dataDir = QF_SOURCE_DIR;
    so.scene = level.scene;
    so.prefs = folder.path() / "prefs.txt";
    so.analytics = folder.path() / "analytics.jsonl";
    so.writeBehind = true;
    // And a press on the page the level ends on, away from its buttons.
    const int press = level.frames - 40;
    TimelineResult played = InputTimeline::parse(
        testing_support::readText(std::string(QF_SOURCE_DIR "/tests/") + level.timeline) + std::to_string(press) +
            " touch-down 30 30\n" + std::to_string(press + 5) + " touch-up\n",
        level.timeline);
    if (!played.ok()) return played.error;
    so.timeline = std::move(played.timeline);
    std::string report;
    {
        GameSession session(std::move(so));
        session.runFrames(level.startFrame);
        heap::countOnlyThisThread();
        for (int frame = level.startFrame; frame < level.frames; ++frame) {
            const Allocations made = allocationsOver(session, 1);
            if (made.all != 0) report += "frame " + std::to_string(frame) + ": " + std::to_string(made.all) + "; ";
        }
        if (!session.inputError().empty()) report += session.inputError();
        if (level.ends && stillPlaying(session)) report += "the level did not end";
        if (!session.flushStore()) report += "the store was not written";
    }
    if (!std::filesystem::exists(folder.path() / "prefs.txt")) report += "no preference file";
    if (level.ends && !std::filesystem::exists(folder.path() / "analytics.jsonl")) report += "no analytics file";
    return report;
}

TEST(SteadyPlay, AWholeLevelWithTheRealFilesAllocatesNothingInAnyMode) {
    const WholeLevel levels[] = {
        // The careful flight, the runway's drop onto the x10 block and the win page's diamonds.
        {"hoops", "hoops/data/runway.txt", 20, 2300},
        {"runner", "characters/data/runner_win.txt", 20, 900},
        {"snake", "characters/data/snake_win.txt", 20, 400},
        {"water", "feedback/data/fountain_win.txt", 20, 520},
        {"cannon", "shooting/data/win.txt", 20, 900},
        {"keyboard", "characters/data/keyboard.txt", 20, 600, false},
    };
    for (const WholeLevel& level : levels) {
        SCOPED_TRACE(level.scene);
        EXPECT_EQ(wholeLevelAllocations(level), "") << "(QF_ALLOC_TRACE=1 shows where)";
    }
}

}  // namespace
}  // namespace qf
