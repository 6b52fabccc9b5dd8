// Creation, enabling, first frames, deactivation and deferred destruction.
#include <gtest/gtest.h>

#include "scene_fixture.hpp"

namespace qf::scenetest {
namespace {

using Calls = std::vector<std::string>;

// Destroys its victims in its first frame and notes whether their handles still answer.
class Reaper : public Component {
public:
    // Either handle may stay empty, in which case that half of each liveness check below passes by
    // itself.
    Handle<SceneObject> victim;
    Handle<Probe> victimProbe;
    static void describe(Fields<Reaper>& f) {
        f.set("victim", &Reaper::victim);
        f.set("victimProbe", &Reaper::victimProbe);
    }
    // done_ makes the destruction a one-time act. Liveness is sampled right after the destroy
    // calls, so a true result shows that destroying takes effect later, not on the spot.
    void everyFrame() override {
        if (done_) return;
        done_ = true;
        if (victim) world().destroy(*victim);
        if (victimProbe) world().destroy(*victimProbe);
        liveInFrame_ = (!victim || victim.isLive()) && (!victimProbe || victimProbe.isLive());
    }
    // Runs again in later frames and overwrites the result, so a test reads it straight after the
    // frame in which the destroying took place.
    void afterFrameUpdates() override {
        liveAfterUpdates_ = (!victim || victim.isLive()) && (!victimProbe || victimProbe.isLive());
    }
    bool liveInFrame_ = false;
    bool liveAfterUpdates_ = false;

private:
    bool done_ = false;
};

class Lifecycle : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        registerType<Reaper>("Reaper");
    }
};

TEST_F(Lifecycle, SceneLoadCreatesAndEnablesEverythingBeforeAnyFirstFrame) {
    // "Woken" is an inactive template switched on by the scene: it must start with the rest,
    // not while the file is still being read.
    library.loadSceneText(R"({"objects": [
        {"name": "A", "components": [{"type": "Probe"}], "children": [
            {"name": "A1", "components": [{"type": "Probe"}]}]},
        {"name": "Woken", "template": "templates/dormant.json", "active": true},
        {"name": "Off", "active": false, "components": [{"type": "Probe"}]},
        {"name": "Quiet", "components": [{"type": "Probe", "enabled": false}]},
        {"name": "B", "components": [{"type": "Probe"}]}
    ]})",
                          "order.json");
    // Each component is created and enabled back to back, parent before child, in file order. Off
    // is missing because its object is inactive; Quiet is created, since its object is active, but
    // not enabled.
    EXPECT_EQ(take(), (Calls{"A.created", "A.enabled", "A1.created", "A1.enabled", "Woken.created", "Woken.enabled",
                             "Quiet.created", "B.created", "B.enabled"}));

    world.runFrame(frameTime);
    // Moments go phase by phase across the world: the first moments, then the frame moments, then
    // the after moments. Quiet and Off take part in none of them.
    EXPECT_EQ(take(), (Calls{"A.first", "A1.first", "Woken.first", "B.first", "A.frame", "A1.frame", "Woken.frame",
                             "B.frame", "A.after", "A1.after", "Woken.after", "B.after"}));
}

TEST_F(Lifecycle, CopyMadeMidFrameStartsAtOnceAndRunsFromTheNextFrame) {
    SceneObject& tpl = world.createTemplateRoot("Copy");
    world.addComponent<Probe>(tpl);
    SceneObject& s = world.createObject("S");
    world.addComponent<Spawner>(s).original = &tpl;
    EXPECT_TRUE(take().empty()) << "a template never runs";

    world.runFrame(frameTime);
    // The copy is created and enabled inside the spawning call, between the spawner's two notes.
    // Its first, frame and after moments wait for the next frame, even though this frame's after
    // phase was still to come.
    EXPECT_EQ(take(), (Calls{"spawn", "Copy.created", "Copy.enabled", "spawned"}));
    world.runFrame(frameTime);
    EXPECT_EQ(take(), (Calls{"Copy.first", "Copy.frame", "Copy.after"}));
}

TEST_F(Lifecycle, DestroyingAnObjectTakesItsSubtreeAtTheEndOfTheFrame) {
    SceneObject& p = world.createObject("P");
    world.addComponent<Probe>(p);
    SceneObject& c = world.createObject("C", &p);
    Handle<Probe> childProbe = &world.addComponent<Probe>(c);
    SceneObject& off = world.createObject("Off", &p);
    // Switched off before its Probe is added, since adding to an active object would create the
    // component on the spot.
    off.setActive(false);
    world.addComponent<Probe>(off);  // never created, so never destroyed either
    Handle<SceneObject> parent = &p, child = &c;
    // The reaper sits on a separate root made after P, so P and C have had their frame moment by
    // the time it dooms them. That is why the log below holds P.frame and C.frame but no after.
    Reaper& reaper = world.addComponent<Reaper>(world.createObject("R"));
    reaper.victim = parent;
    take();

    // Destruction at the end of this frame runs in two passes: disabled for P and C, then
    // destroyed for P and C.
    world.runFrame(frameTime);
    EXPECT_TRUE(reaper.liveInFrame_);
    EXPECT_TRUE(reaper.liveAfterUpdates_);
    EXPECT_FALSE(parent.isLive());
    EXPECT_FALSE(child.isLive());
    EXPECT_FALSE(childProbe.isLive());
    EXPECT_EQ(world.roots().size(), 1u);
    EXPECT_EQ(world.components().size(), 1u);
    // Doomed mid-frame: no later moment of that frame runs for them.
    EXPECT_EQ(take(), (Calls{"P.first", "C.first", "P.frame", "C.frame", "P.disabled", "C.disabled", "P.destroyed",
                             "C.destroyed"}));

    world.runFrame(frameTime);
    EXPECT_TRUE(take().empty());
}

TEST_F(Lifecycle, DestroyingOneComponentLeavesTheObjectAndItsOthers) {
    SceneObject& a = world.createObject("A");
    Probe& doomed = world.addComponent<Probe>(a);
    Lamp& lamp = world.addComponent<Lamp>(a);
    Handle<Probe> doomedHandle = &doomed;
    Handle<Lamp> lampHandle = &lamp;
    Reaper& reaper = world.addComponent<Reaper>(world.createObject("R"));
    reaper.victimProbe = doomedHandle;
    take();

    world.runFrame(frameTime);
    EXPECT_TRUE(reaper.liveInFrame_);
    EXPECT_FALSE(doomedHandle.isLive());
    EXPECT_TRUE(lampHandle.isLive());
    EXPECT_EQ(a.components().size(), 1u);
    EXPECT_EQ(a.component<Probe>(), nullptr);
    EXPECT_EQ(take(), (Calls{"A.first", "A.frame", "A.disabled", "A.destroyed"}));
}

TEST_F(Lifecycle, DeactivatingDisablesAtOnceAndStopsRoutines) {
    SceneObject& p = world.createObject("P");
    world.addComponent<Probe>(p);
    RoutineHost& host = world.addComponent<RoutineHost>(p);
    world.addComponent<Probe>(world.createObject("C", &p));
    SceneObject& d = world.createObject("D", &p);
    // D is off in its own right, so switching P back on later must not wake its Probe.
    d.setActive(false);
    world.addComponent<Probe>(d);
    world.runFrame(frameTime);

    int ticks = 0;
    // The counter goes in as a parameter because a coroutine copies its parameters into its own
    // frame; a capture would live in the temporary lambda, which is gone by the first resume.
    host.startRoutine([](int* n) -> Routine {
        for (;;) {
            co_await nextFrame();
            ++*n;
        }
    }(&ticks));
    world.runFrame(frameTime);
    // Shows the routine was really running; otherwise the final check that ticks is still 1 would
    // prove nothing.
    ASSERT_EQ(ticks, 1);
    take();

    p.setActive(false);
    EXPECT_EQ(take(), (Calls{"P.disabled", "C.disabled"}));
    EXPECT_EQ(world.routineCount(), 0u);
    EXPECT_FALSE(p.component<Probe>()->isActiveAndEnabled());
    runFrames(3);
    EXPECT_TRUE(take().empty());

    // Back on: enabled again, but created and first-framed only once; D stays off.
    p.setActive(true);
    EXPECT_EQ(take(), (Calls{"P.enabled", "C.enabled"}));
    runFrames(2);
    EXPECT_EQ(take(), (Calls{"P.frame", "C.frame", "P.after", "C.after", "P.frame", "C.frame", "P.after", "C.after"}));
    EXPECT_EQ(ticks, 1) << "a stopped routine never resumes";
}

}  // namespace
}  // namespace qf::scenetest
