#pragma once
// Small components shared by the scene tests, and a fixture with a world and a scene library.
// Every component records its moments into one call list, so a test can compare orders.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/data/project_settings.hpp"
#include "platform/data/scene_library.hpp"
#include "platform/scene/event.hpp"
#include "platform/scene/routine.hpp"
#include "platform/scene/types.hpp"
#include "platform/scene/world.hpp"

namespace qf::scenetest {

inline std::vector<std::string>& calls() {
    static std::vector<std::string> list;
    return list;
}

// Records every moment as "ObjectName.moment".
class Probe : public Component {
public:
    float speed = 1;
    std::string label;
    static void describe(Fields<Probe>& f) {
        f.set("speed", &Probe::speed);
        f.set("label", &Probe::label);
        f.state("frames", &Probe::frames_);
    }
    int frames() const { return frames_; }

    void whenCreated() override { note("created"); }
    void whenEnabled() override { note("enabled"); }
    void beforeFirstFrame() override { note("first"); }
    void everyFrame() override {
        ++frames_;
        note("frame");
    }
    void afterFrameUpdates() override { note("after"); }
    void whenDisabled() override { note("disabled"); }
    void whenDestroyed() override { note("destroyed"); }

    int frames_ = 0;

private:
    void note(const char* moment) { calls().push_back(object().name() + "." + moment); }
};

// Holds references of every shape a copy must remap.
class Linker : public Component {
public:
    Handle<SceneObject> root;
    Handle<Probe> sibling;
    Handle<SceneObject> outside;
    std::vector<Handle<SceneObject>> crew;
    Actions onPress;
    static void describe(Fields<Linker>& f) {
        f.set("root", &Linker::root);
        f.set("sibling", &Linker::sibling);
        f.set("outside", &Linker::outside);
        f.set("crew", &Linker::crew);
        f.set("onPress", &Linker::onPress);
    }
};

// A component with an operation, so that bound actions have something to call.
class Lamp : public Component {
public:
    int presses_ = 0;
    static void describe(Fields<Lamp>& f) {
        f.state("presses", &Lamp::presses_);
        f.operation("Press", &Lamp::Press);
    }
    void Press() { ++presses_; }
};

// Copies `original` during its first frame, under `parent` when set.
class Spawner : public Component {
public:
    Handle<SceneObject> original;
    static void describe(Fields<Spawner>& f) { f.set("original", &Spawner::original); }
    void everyFrame() override {
        if (made_) return;
        made_ = true;
        calls().push_back("spawn");
        copy_ = &world().copy(*original);
        calls().push_back("spawned");
    }
    Handle<SceneObject> copy_;

private:
    bool made_ = false;
};

// The event the listeners hear; static, so it outlives every world of the tests.
inline Event<>& bell() {
    static Event<> e;
    return e;
}

// Listens while enabled, as game components do. On hearing the bell it may switch off
// an object (its own by default) or copy a template.
class Listener : public Component {
public:
    bool deactivateOnHear = false;
    Handle<SceneObject> deactivateTarget;  // empty: its own object
    Handle<SceneObject> copyOnHear;
    static void describe(Fields<Listener>& f) {
        f.set("deactivateOnHear", &Listener::deactivateOnHear);
        f.set("deactivateTarget", &Listener::deactivateTarget);
        f.set("copyOnHear", &Listener::copyOnHear);
        f.state("heard", &Listener::heard_);
    }
    void whenEnabled() override { listen<&Listener::hear>(bell()); }
    void hear() {
        ++heard_;
        calls().push_back(object().name() + ".heard");
        if (deactivateOnHear) (deactivateTarget.isLive() ? *deactivateTarget : object()).setActive(false);
        if (copyOnHear.isLive()) {
            SceneObject& made = world().copy(*copyOnHear);
            made.setName(object().name() + "+");
            copyOnHear.reset();
        }
    }
    int heard_ = 0;
};

// Raises the bell every `every`-th frame.
class Bell : public Component {
public:
    int every = 1;
    static void describe(Fields<Bell>& f) {
        f.set("every", &Bell::every);
        f.state("rings", &Bell::rings_);
    }
    void everyFrame() override {
        if (++frame_ % every != 0) return;
        ++rings_;
        bell().raise();
    }
    int rings_ = 0;

private:
    int frame_ = 0;
};

// Counts frames and physics steps, and checks the step's clock while in one.
class FrameCounter : public Component {
public:
    int step = 1;
    static void describe(Fields<FrameCounter>& f) {
        f.set("step", &FrameCounter::step);
        f.state("frames", &FrameCounter::frames_);
        f.state("physicsSteps", &FrameCounter::physicsSteps_);
    }
    void everyFrame() override { frames_ += step; }
    void everyPhysicsStep() override {
        ++physicsSteps_;
        if (time().deltaTime != time().fixedDeltaTime) wrongStepDelta_ = true;
    }
    int frames_ = 0;
    int physicsSteps_ = 0;
    bool wrongStepDelta_ = false;
};

// Starts one routine of each pause kind before its first frame.
class RoutineTour : public Component {
public:
    float waitSeconds = 0.5f;
    float waitRealSeconds = 0.25f;
    static void describe(Fields<RoutineTour>& f) {
        f.set("waitSeconds", &RoutineTour::waitSeconds);
        f.set("waitRealSeconds", &RoutineTour::waitRealSeconds);
        f.state("nextFrames", &RoutineTour::nextFrames_);
        f.state("endsOfFrame", &RoutineTour::endsOfFrame_);
        f.state("secondsDoneAt", &RoutineTour::secondsDoneAt_);
        f.state("realSecondsDoneAt", &RoutineTour::realSecondsDoneAt_);
    }
    void beforeFirstFrame() override {
        startRoutine(everyNextFrame());
        startRoutine(everyEndOfFrame());
        startRoutine(afterSeconds());
        startRoutine(afterRealSeconds());
    }
    int nextFrames_ = 0;
    int endsOfFrame_ = 0;
    int secondsDoneAt_ = -1;
    int realSecondsDoneAt_ = -1;

private:
    Routine everyNextFrame() {
        for (;;) {
            co_await nextFrame();
            ++nextFrames_;
        }
    }
    Routine everyEndOfFrame() {
        for (;;) {
            co_await endOfFrame();
            ++endsOfFrame_;
        }
    }
    Routine afterSeconds() {
        co_await seconds(waitSeconds);
        secondsDoneAt_ = static_cast<int>(time().frameCount);
    }
    Routine afterRealSeconds() {
        co_await realSeconds(waitRealSeconds);
        realSecondsDoneAt_ = static_cast<int>(time().frameCount);
    }
};

// Owns routines handed to it by a test.
class RoutineHost : public Component {
public:
    static void describe(Fields<RoutineHost>&) {}
};

inline void registerTestTypes() {
    registerType<Probe>("Probe");
    registerType<Linker>("Linker");
    registerType<Lamp>("Lamp");
    registerType<Spawner>("Spawner");
    registerType<Listener>("Listener");
    registerType<Bell>("Bell");
    registerType<FrameCounter>("FrameCounter");
    registerType<RoutineTour>("RoutineTour");
    registerType<RoutineHost>("RoutineHost");
}

inline ProjectSettings testSettings() {
    ProjectSettings s;
    s.layers[5] = "UI";
    s.layers[8] = "Ground";
    s.tags = {"Player", "Finish"};
    return s;
}

inline std::filesystem::path committedData() {
    return std::filesystem::path(QF_SOURCE_DIR) / "tests/platform/scene/data";
}

constexpr float frameTime = 1.f / 60.f;

// The message of the DataError that fn throws; empty when it throws none.
inline std::string dataFailureOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const DataError& e) {
        return e.what();
    }
    return "";
}

class SceneTest : public ::testing::Test {
protected:
    explicit SceneTest(std::filesystem::path dataRoot = committedData())
        : library(world, testSettings(), std::move(dataRoot)) {}

    void SetUp() override {
        registerTestTypes();
        calls().clear();
        bell().clear();
    }
    void TearDown() override { bell().clear(); }

    void runFrames(int n, float dt = frameTime) {
        for (int i = 0; i < n; ++i) world.runFrame(dt);
    }
    // The calls recorded since the last take, emptying the list.
    std::vector<std::string> take() { return std::exchange(calls(), {}); }

    World world;
    SceneLibrary library;
};

}  // namespace qf::scenetest
