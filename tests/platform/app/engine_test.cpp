// The seams between a session and what it runs on: the platform it asks for storage and
// vibration, the services it owns, and the order of one frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/fake_backend.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/app/game_session.hpp"
#include "platform/kits/analytics.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/math/random.hpp"
#include "platform/scene/routine.hpp"
#include "platform/ui/canvas.hpp"

namespace qf {
namespace {

// At its first frame: a save, a vibration and an analytics line; every frame: a random draw.
class PlatformUser : public Component {
public:
    static void describe(Fields<PlatformUser>& f) { f.state("draw", &PlatformUser::draw_); }
    void beforeFirstFrame() override {
        world().store().setInt("level", 2);
        haptics(world()).play(HapticPattern::Success);
        analytics(world()).levelStart("2");
    }
    void everyFrame() override { draw_ = int(gameRandom(world()).nextU32() % 1000); }
    int draw_ = 0;
};

SessionOptions platformUser(Backend* platform, std::uint64_t seed = 1) {
    registerEngineTypes();
    registerType<PlatformUser>("PlatformUser");
    SessionOptions so;
    so.dataDir = QF_SOURCE_DIR;
    so.scene = "tests/platform/app/data/platform_user.json";
    so.platform = platform;
    so.prefs = "prefs";
    so.analytics = "analytics";
    so.seed = seed;
    return so;
}

TEST(Engine, StorageAndVibrationGoThroughThePlatform) {
    test::FakeBackend platform;
    {
        GameSession session(platformUser(&platform));
        session.runFrames(3);
        EXPECT_EQ(platform.vibrations, std::vector<std::string>{"success"});
        // One save at the end of the frame that changed the store, one analytics line.
        EXPECT_EQ(platform.files.writes, (std::vector<std::string>{"append analytics", "write prefs"}));
    }
    EXPECT_NE(platform.files.files["prefs"].find("level 2\n"), std::string::npos) << platform.files.files["prefs"];
    EXPECT_EQ(platform.files.files["analytics"], R"({"event":"levelStart","level":"2","time":0.0})"
                                                 "\n");

    // A new run reads the saved file back through the same storage.
    GameSession again(platformUser(&platform));
    EXPECT_EQ(again.store().getInt("level"), 2);
}

TEST(Engine, TwoSessionsInOneProcessShareNoServices) {
    test::FakeBackend platform;
    GameSession a(platformUser(&platform, 5));
    GameSession b(platformUser(&platform, 5));
    // Interleaved frames: each session draws from its own generator, so both see the same
    // numbers as a session run alone would.
    std::vector<int> drawsA, drawsB;
    auto draw = [](GameSession& s) { return s.world().find("/Game")->component<PlatformUser>()->draw_; };
    for (int i = 0; i < 5; ++i) {
        a.runFrame();
        drawsA.push_back(draw(a));
        b.runFrame();
        b.runFrame();
        drawsB.push_back(draw(b));
    }
    GameSession alone(platformUser(&platform, 5));
    std::vector<int> drawsAlone;
    for (int i = 0; i < 5; ++i) {
        alone.runFrame();
        drawsAlone.push_back(draw(alone));
    }
    EXPECT_EQ(drawsA, drawsAlone);
    EXPECT_NE(drawsA, drawsB);
    EXPECT_NE(&a.engine().services(), &b.engine().services());
    EXPECT_EQ(a.engine().haptics().played().size(), 1u);
    EXPECT_EQ(b.engine().haptics().played().size(), 1u);
}

TEST(Engine, AStepIsOneFrameAndAFixedStepRunIsNotPaced) {
    test::FakeBackend platform;
    GameSession session(platformUser(&platform));
    const FrameResult r = session.step();
    EXPECT_TRUE(r.keepGoing);
    EXPECT_EQ(session.world().time().frameCount, 1);
    EXPECT_EQ(r.waitSeconds, 0);
    EXPECT_EQ(r.targetFrameRate, -1) << "a fixed-step run goes as fast as it can";
}

// ---- the order of one frame ----

std::vector<std::string>& moments() {
    static std::vector<std::string> list;
    return list;
}

class Drawer final : public WorldSystem {
public:
    void render(World& world) override { moments().push_back("draw " + world.sceneName()); }
};

class Mover : public Component {
public:
    static void describe(Fields<Mover>&) {}
    void beforeFirstFrame() override {
        moments().push_back("first " + world().sceneName());
        startRoutine(waitForTheEnd());
    }
    void everyFrame() override { moments().push_back("frame " + world().sceneName()); }

private:
    Routine waitForTheEnd() {
        co_await endOfFrame();
        moments().push_back("end of frame " + world().sceneName());
        // A scene asked for at the frame's end loads after it.
        if (world().activeSceneIndex() == 0) world().requestSceneLoad(1);
    }
};

TEST(FrameOrder, DrawingComesBeforeTheEndOfTheFrameAndANewSceneStartsBeforeItIsDrawn) {
    registerType<Mover>("OrderMover");
    Drawer drawer;  // outlives the world, which tells its systems about objects as it goes
    World world;
    world.setSceneBuilder(
        [](World& w, int index) {
            w.setSceneName(index == 0 ? "A" : "B");
            w.addComponent<Mover>(w.createObject("Mover"));
        },
        2);
    world.addSystem(&drawer);
    world.loadScene(0);
    moments().clear();
    world.runFrame(1.0f / 60);
    world.runFrame(1.0f / 60);
    const std::vector<std::string> expected = {
        "first A", "frame A", "draw A", "end of frame A",  // the load of B waits for the frame's end
        "first B", "frame B", "draw B", "end of frame B",
    };
    EXPECT_EQ(moments(), expected);
}

}  // namespace
}  // namespace qf
