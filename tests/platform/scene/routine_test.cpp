// Routine pauses, and the fixed-step clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "scene_fixture.hpp"

namespace qf::scenetest {
namespace {

using Calls = std::vector<std::string>;

// Starts the routine it is handed during its next frame, so the start is inside a frame.
class Starter : public Component {
public:
    static void describe(Fields<Starter>&) {}
    std::function<Routine()> make;
    void everyFrame() override {
        // make is emptied before the routine starts, so one assignment gives one start, however
        // many frames follow.
        if (make) startRoutine(std::exchange(make, {})());
    }
};

Routine pauseOnce(WaitAwaiter wait) {
    calls().push_back("start");
    co_await wait;
    calls().push_back("resumed");
}

class Routines : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        registerType<Starter>("Starter");
        // P comes first, so its frame and after-frame moments bracket the routine pass.
        world.addComponent<Probe>(world.createObject("P"));
        // Made after P, so its frame moment follows P's and start lands right after P.frame in the
        // log.
        starter = &world.addComponent<Starter>(world.createObject("S"));
    }
    // Runs frames with a marker before each, keeping only the markers and what matters here.
    Calls trace(int frames, float dt) {
        Calls out;
        for (int i = 0; i < frames; ++i) {
            take();
            world.runFrame(dt);
            out.push_back("#" + std::to_string(i));
            // P.first is dropped because it turns up in the first case alone, as the cases share
            // one world.
            for (const std::string& c : take())
                if (c != "P.first") out.push_back(c);
        }
        return out;
    }
    Starter* starter = nullptr;
};

TEST_F(Routines, EachPauseResumesWhereItShould) {
    // Frames of 1/8 s, exact in binary, so the timed waits end on a known frame.
    const float dt = 0.125f;
    const struct {
        const char* what;
        WaitAwaiter (*wait)();
        // Scales game time, not real time. At 0.5 a frame of 0.125 s adds 0.0625 s, so a pause of
        // 0.125 s begun in frame #0 ends two frames later, in #2.
        float timeScale;
        Calls expected;
    } cases[] = {
        {"nextFrame: the next frame's routine pass, never the same frame",
         [] { return nextFrame(); },
         1,
         {"#0", "P.frame", "start", "P.after", "#1", "P.frame", "resumed", "P.after", "#2", "P.frame", "P.after"}},
        {"endOfFrame: after this frame's drawing",
         [] { return endOfFrame(); },
         1,
         {"#0", "P.frame", "start", "P.after", "resumed", "#1", "P.frame", "P.after", "#2", "P.frame", "P.after"}},
        // Started at 0.125 s, due at 0.375 s: the frame whose clock reads 0.375.
        {"seconds: game time",
         [] { return seconds(0.25f); },
         1,
         {"#0", "P.frame", "start", "P.after", "#1", "P.frame", "P.after", "#2", "P.frame", "resumed", "P.after"}},
        {"seconds: at half speed it takes twice the frames",
         [] { return seconds(0.125f); },
         0.5f,
         {"#0", "P.frame", "start", "P.after", "#1", "P.frame", "P.after", "#2", "P.frame", "resumed", "P.after"}},
        {"seconds: a stopped clock holds it",
         [] { return seconds(0.25f); },
         0,
         {"#0", "P.frame", "start", "P.after", "#1", "P.frame", "P.after", "#2", "P.frame", "P.after"}},
        {"realSeconds: ignores the time scale",
         [] { return realSeconds(0.25f); },
         0,
         {"#0", "P.frame", "start", "P.after", "#1", "P.frame", "P.after", "#2", "P.frame", "resumed", "P.after"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        world.time().timeScale = tc.timeScale;
        starter->make = [w = tc.wait] { return pauseOnce(w()); };
        EXPECT_EQ(trace(3, dt), tc.expected);
        starter->stopAllRoutines();  // nothing left waiting spills into the next case
    }
}

TEST_F(Routines, ScaledWaitHoldsWhileTimeIsStopped) {
    world.time().timeScale = 0;
    starter->make = [] { return pauseOnce(seconds(0.1f)); };
    Calls t = trace(20, frameTime);
    EXPECT_EQ(std::count(t.begin(), t.end(), "start"), 1);
    EXPECT_TRUE(std::none_of(t.begin(), t.end(), [](const std::string& c) { return c.starts_with("resumed"); }));

    world.time().timeScale = 1;
    // At 1/60 s a frame, 0.1 s is six frames. Five give 0.083 s and seven 0.117 s, which keeps
    // both checks clear of rounding at the sixth.
    runFrames(5);
    EXPECT_EQ(world.routineCount(), 1u) << "0.1 s has not passed yet";
    runFrames(2);
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(Routines, RoutinesStartedByARoutineWhileItRuns) {
    // Many starts from inside a resume grow the routine list under the running one.
    int finished = 0;
    auto child = [](int* n) -> Routine {
        co_await nextFrame();
        ++*n;
    };
    starter->make = [&] {
        // The routine gets all it needs as parameters, which are kept in its coroutine frame.
        // Captures would hang on the lambda object, a temporary that is gone when the routine
        // resumes.
        return [](std::function<Routine(int*)> spawn, int* n, World& w) -> Routine {
            co_await nextFrame();
            for (int i = 0; i < 40; ++i) w.addComponent<RoutineHost>(w.createObject("h")).startRoutine(spawn(n));
            co_await nextFrame();
            ++*n;
        }(child, &finished, world);
    };
    // The first frame starts the parent routine; the second resumes it, and it starts the 40
    // children, which each run up to their own pause. With the parent that makes 41 waiting
    // routines, and one more frame finishes them all.
    runFrames(2);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(world.routineCount(), 41u);
    world.runFrame(frameTime);
    EXPECT_EQ(finished, 41);
    EXPECT_EQ(world.routineCount(), 0u);
}

// Counts before it pauses, so starting it already adds one. It holds a reference, so the caller's
// int has to outlive the routine.
Routine countFrames(int& count) {
    for (;;) {
        ++count;
        co_await nextFrame();
    }
}

// Disabling the component keeps its routines going; deactivating its object stops them.
TEST_F(Routines, OnlyDeactivationStopsThem) {
    auto& host = world.addComponent<RoutineHost>(world.createObject("H"));
    int count = 0;
    host.startRoutine(countFrames(count));
    host.setEnabled(false);
    for (int i = 0; i < 3; ++i) world.runFrame(frameTime);
    EXPECT_EQ(count, 4) << "started once, then resumed in each of three frames";
    host.object().setActive(false);
    world.runFrame(frameTime);
    // Switching the object back on does not bring back the stopped routine, so count stays at 4.
    host.object().setActive(true);
    world.runFrame(frameTime);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST(FrameClock, FixedStepsFollowGameTime) {
    // No fixture here, so the test registers the component types itself.
    registerTestTypes();
    const struct {
        const char* what;
        int frames;
        float dt;
        float timeScale;
        // Game time divided by the 0.02 s step: 1 s gives 50, half speed gives 25. A frame of 1/60
        // s is shorter than a step, so some frames run none, while one of 1/30 s runs one or two.
        // Three capped frames of 1/3 s again make 1 s.
        int steps;
    } cases[] = {
        {"60 frames of 1/60 s: one second of 0.02 s steps", 60, 1.f / 60, 1, 50},
        {"30 frames of 1/30 s", 30, 1.f / 30, 1, 50},
        {"half speed: half the steps", 60, 1.f / 60, 0.5f, 25},
        {"stopped clock: no steps", 60, 1.f / 60, 0, 0},
        {"a frame longer than the cap counts as the cap (1/3 s)", 3, 1.f, 1, 50},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        // A new world for each case, so no leftover part of a step carries over.
        World world;
        world.time().timeScale = tc.timeScale;
        FrameCounter& fc = world.addComponent<FrameCounter>(world.createObject("Clock"));
        for (int i = 0; i < tc.frames; ++i) world.runFrame(tc.dt);
        EXPECT_EQ(fc.physicsSteps_, tc.steps);
        // The frame moment runs once a frame even when the clock stands still.
        EXPECT_EQ(fc.frames_, tc.frames);
        EXPECT_FALSE(fc.wrongStepDelta_) << "inside a step, deltaTime is the fixed step";
        EXPECT_EQ(world.time().frameCount, tc.frames);
    }
}

}  // namespace
}  // namespace qf::scenetest
