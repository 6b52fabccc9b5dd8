// Flying the route with a real game manager: arrival, the win point, the hoop and fail
// checks, the hover between runs.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "../support/raise_event.hpp"
#include "flow/game_manager.hpp"
#include "hoops/color_indicator.hpp"
#include "hoops/drone_control.hpp"
#include "hoops_fixture.hpp"
#include "platform/data/project_settings.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/render/render_components.hpp"

namespace qf::hoopstest {
namespace {

// Flies a follower along a built route under a real GameManager and checks where the level is won,
// what the drone's contacts score or lose, how a held finger lifts a rigid body and how the colour
// indicator drifts. startFlight builds the route, lets one frame pass and starts the game.
// DroneTest calls it in SetUp, whereas LiftTest and ColorIndicatorTest only build a route and stay
// on the main menu until a test calls StartGame. Event handlers are bound to the fixture object,
// so TearDown unsubscribes them while the world still exists.
class FlightTest : public HoopsTest {
protected:
    void SetUp() override {
        HoopsTest::SetUp();
        SceneObject& m = world.createObject("Game");
        game = &world.addComponent<GameManager>(m);
        world.events<GameManagerEvents>().OnLevelEnd.subscribe<&FlightTest::noteEnd>(this);
    }
    void TearDown() override { world.events<GameManagerEvents>().OnLevelEnd.unsubscribe<&FlightTest::noteEnd>(this); }
    // Reads the follower, so a route must be built before a level can end. The size of the list
    // counts the level ends.
    void noteEnd() { endedAtIndex.push_back(follower->currentIndex); }

    // A route of `count` points 4 apart; the follower flies at `speed` with arrival radius 1.
    void startFlight(int count, float speed = 10) {
        buildRoute(count);
        follower->speed = speed;
        // 1 is its own square, so the radius and the squared threshold are the same number in
        // these tests.
        follower->nextPointDistance = 1;
        frames(1);  // first frame: the main menu raises the preparation
        game->StartGame();
    }

    GameManager* game = nullptr;
    std::vector<int> endedAtIndex;
};

TEST_F(FlightTest, TheLevelIsWonOnArrivingAtTheSecondToLastPathPoint) {
    startFlight(20);  // path points 0..9, 8 units apart
    // Twenty simulated seconds. The run is not cut at the win, so a repeated end would add a
    // second entry to the list.
    frames(60 * 20);
    ASSERT_EQ(endedAtIndex.size(), 1u) << "won exactly once";
    EXPECT_TRUE(game->gameOver);
    EXPECT_EQ(game->pageState(), PageState::LevelWin);
    // Twenty route points give ten path points, 0 to 9, so the second to last is 8.
    EXPECT_EQ(follower->currentIndex, 8);
    // Arrival is within the radius of path point 8 (z = 64), well short of point 9 (z = 72).
    const float z = follower->object().position().z;
    EXPECT_GT(z, 63);
    EXPECT_LT(z, 64);
    frames(30);
    EXPECT_FLOAT_EQ(follower->object().position().z, z) << "the follower stops when the game is over";
}

TEST_F(FlightTest, ArrivalNeedsTheSquaredDistanceStrictlyBelowTheThreshold) {
    startFlight(20);
    frames(1);
    const Vec3 next = follower->waypoints[1]->position();
    struct Case {
        float offset;  // from path point 1, along -Z
        bool arrived;
    } const cases[] = {{1.0f, false}, {0.999f, true}, {1.5f, false}};
    // Path point 1 is at z = 8, so the cases stand at z = 7, 7.001 and 6.5, with squared distances
    // 1, about 0.998 and 2.25. Only the middle one is below 1.
    for (const Case& c : cases) {
        // An arrival advances the index, so it is put back for each case; speed 0 keeps the frame
        // from adding flight of its own to the offset.
        follower->currentIndex = 0;
        follower->speed = 0;
        follower->object().setPosition(next - Vec3{0, 0, c.offset});
        frames(1);
        EXPECT_EQ(follower->currentIndex, c.arrived ? 1 : 0) << "offset " << c.offset;
    }
}

// At speed 8 over an 8 unit segment, pacing by plain length would cover the whole segment in a
// second. Ending near 1 instead of 8 tells the two apart.
TEST_F(FlightTest, TheFirstSegmentIsPacedByItsSquaredLength) {
    startFlight(20, 8);
    EXPECT_FLOAT_EQ(follower->distanceToNextPoint(), 64);  // 8 units, squared
    frames(60);
    // The pacing point moves at 8 / 64 of the segment per second: 1 unit after a second.
    EXPECT_NEAR(follower->object().position().z, 1, 0.05f);
}

TEST_F(FlightTest, ANegativeIndexFreezesTheFollowerFacingForward) {
    startFlight(20);
    frames(30);
    follower->currentIndex = -1;
    // Turned away first, so that the identity below shows the follower resetting its rotation and
    // not merely leaving it alone.
    follower->object().setRotation(Quat::fromEuler(0, 40, 0));
    const Vec3 where = follower->object().position();
    frames(10);
    EXPECT_EQ(follower->object().position(), where);
    EXPECT_EQ(follower->object().rotation(), Quat::identity());
}

class DroneTest : public FlightTest {
protected:
    void SetUp() override {
        FlightTest::SetUp();
        startFlight(20);
        SceneObject& d = world.createObject("Drone", &follower->object());
        drone = &world.addComponent<DroneControl>(d);
        // Bit n of a mask stands for layer n: tests put an object on layer 8 to make it a hoop, on
        // 9 to make it fatal, and on 0 to be outside both.
        drone->checkpointLayer.bits = 1u << 8;
        drone->failLayer.bits = 1u << 9;
        world.events<DroneControlEvents>().OnHoopChecked.subscribe<&DroneTest::noteHoop>(this);
        frames(1);
    }
    void TearDown() override {
        world.events<DroneControlEvents>().OnHoopChecked.unsubscribe<&DroneTest::noteHoop>(this);
        FlightTest::TearDown();
    }
    void noteHoop() { ++hoops; }
    // Only the other object is filled in. Tests hand the contact straight to the drone's handlers,
    // so this fixture adds no physics system.
    static Contact touching(SceneObject& other) {
        Contact c;
        c.otherObject = &other;
        return c;
    }

    DroneControl* drone = nullptr;
    int hoops = 0;
};

TEST_F(DroneTest, AHoopOnTheCheckpointLayerCountsOnceAndHides) {
    SceneObject& ring = routePoint(4);
    // The spacing is not seeded here, so the spawn may have hidden this point; it is shown first
    // to make the hiding below mean something.
    ring.setActive(true);
    ring.setLayer(8);
    drone->triggerEntered(touching(ring));
    EXPECT_EQ(hoops, 1);
    EXPECT_FALSE(ring.activeSelf());
    EXPECT_EQ(counter->currentChecked, 1);

    SceneObject& other = routePoint(8);
    other.setLayer(0);
    drone->triggerEntered(touching(other));
    EXPECT_EQ(hoops, 1) << "a trigger outside the checkpoint layers is ignored";
}

// No crash pause is set here, so the loss is expected within the collision call itself, with no
// frame run before the checks.
TEST_F(DroneTest, OnlyAFailLayerLosesTheLevelAndOnlyOnce) {
    SceneObject& wall = world.createObject("Wall");
    wall.setLayer(0);
    drone->collisionEntered(touching(wall));
    EXPECT_FALSE(game->gameOver);

    wall.setLayer(9);
    drone->collisionEntered(touching(wall));
    drone->collisionEntered(touching(wall));
    EXPECT_EQ(game->pageState(), PageState::GameOver);
    EXPECT_EQ(endedAtIndex.size(), 1u);
    EXPECT_EQ(counter->percentage(), 0);
}

TEST_F(DroneTest, ACrashPlaysOutInSlowMotionBeforeTheFailurePage) {
    SceneObject& burstObject = world.createObject("Burst", &drone->object());
    drone->crashParticle = &world.addComponent<ParticleEmitter>(burstObject);
    drone->crashPause = 0.5f;
    auto* recording = dynamic_cast<RecordingHaptics*>(&haptics(world));
    ASSERT_NE(recording, nullptr);
    // Emptied so that the list compared below starts with the crash.
    recording->clearPlayed();
    SceneObject& wall = world.createObject("Wall");
    wall.setLayer(9);

    drone->collisionEntered(touching(wall));
    drone->collisionEntered(touching(wall));  // the same crash, not a second one
    EXPECT_TRUE(drone->crashed());
    EXPECT_TRUE(drone->crashParticle->isPlaying());
    EXPECT_EQ(recording->played(), std::vector<HapticPattern>{HapticPattern::RigidImpact});
    // 20 frames are 0.33 s of the 0.5 s pause, so play is still on. The 15 more below make 0.58 s.
    // Counted in slowed time, 35 frames would be only 0.15 s and the page would not be up yet.
    frames(20);
    EXPECT_EQ(game->pageState(), PageState::Play) << "the crash is seen first";
    EXPECT_FLOAT_EQ(world.time().timeScale, 0.25f);

    frames(15);  // half a second of real time in all
    EXPECT_EQ(game->pageState(), PageState::GameOver);
    EXPECT_EQ(endedAtIndex.size(), 1u);
    EXPECT_FALSE(drone->crashed());
    EXPECT_FLOAT_EQ(world.time().timeScale, 1);
    EXPECT_EQ(recording->played(), (std::vector<HapticPattern>{HapticPattern::RigidImpact, HapticPattern::Failure}));
}

TEST_F(DroneTest, HoversAroundItsCarrierBetweenRuns) {
    // Starts off to the side and above the hover's band, so both the sideways decay and the return
    // to height are put to the test.
    drone->object().setLocalPosition({1, 5, 0});
    game->LevelFinish(true);
    frames(120);
    const Vec3 p = drone->object().localPosition();
    EXPECT_NEAR(p.x, 0, 0.01f) << "a sideways offset decays";
    EXPECT_LE(std::abs(p.y), 2.05f);
}

// A real rigid body under the drone: the finger lifts it during play only.
class LiftTest : public FlightTest {
protected:
    void SetUp() override {
        // The system joins the world before any object or frame exists, so the drone's body is
        // simulated from its first frame.
        physics = std::make_unique<PhysicsSystem>(world, ProjectSettings{});
        world.addSystem(physics.get());
        FlightTest::SetUp();
        buildRoute(20);
        follower->nextPointDistance = 1;  // speed 0: the carrier stays on route point 0
        SceneObject& d = world.createObject("Drone", &follower->object());
        body = &world.addComponent<RigidBody>(d);
        body->drag = 2;
        // Sideways movement is locked, which leaves height as the one thing the finger and gravity
        // change.
        body->freezePositionX = body->freezePositionZ = true;
        world.addComponent<SphereCollider>(d);
        drone = &world.addComponent<DroneControl>(d);
        drone->rb = body;
        drone->upSpeed = 20;
        frames(1);
    }
    void TearDown() override {
        FlightTest::TearDown();
        // The drone is a child of the follower, so its body goes with it. The system is then taken
        // out of the world before it is freed, because the world was given only a raw pointer.
        world.destroy(follower->object());
        frames(1);  // the body leaves the simulation before the simulation goes
        world.removeSystem(physics.get());
        physics.reset();
    }
    float height() const { return drone->object().localPosition().y; }

    std::unique_ptr<PhysicsSystem> physics;
    RigidBody* body = nullptr;
    DroneControl* drone = nullptr;
};

TEST_F(LiftTest, HoldingLiftsTheDroneOnlyDuringPlay) {
    float highest = -10;
    for (int i = 0; i < 120; ++i) {
        frames(1, true);
        // The hover keeps moving, so the peak over every frame is kept; one reading at the end
        // could miss a lift.
        highest = std::max(highest, height());
    }
    EXPECT_LE(highest, 2.05f) << "on the main menu a held finger leaves the drone hovering";

    game->StartGame();
    const float start = height();
    // As accelerations, 24 - 9.81 leaves 14.19 up. Drag 2 levels the speed off near 7.1, so a
    // second from rest gains about 4 units, and the bound of 3 leaves a margin.
    frames(60, true);
    const float lifted = height();
    EXPECT_GT(lifted, start + 3) << "1.2 x 20 up against 9.81 down for a second";
    frames(120);
    EXPECT_LT(height(), lifted - 1) << "released, it falls";

    game->LevelFinish(true);
    frames(1);
    const float ended = height();
    // Half a second of working lift from rest would gain about 1.3 units, well over the 0.5
    // allowed.
    frames(30, true);
    EXPECT_LT(height(), ended + 0.5f) << "after the end the finger does nothing; the hover eases it back";
}

class ColorIndicatorTest : public FlightTest {
protected:
    void SetUp() override {
        FlightTest::SetUp();
        buildRoute(20);
        SceneObject& o = world.createObject("Indicator");
        sprite = &world.addComponent<SpriteRenderer>(o);
        hint = &world.createObject("Hint");
        // The route is left unset, so the drift starts with play and waits for no missed ring. At
        // changeSpeed 1 it runs from good to bad in one second.
        indicator = &world.addComponent<ColorIndicator>(o);
        indicator->goodColor = {0, 1, 0, 1};
        indicator->badColor = {1, 0, 0, 1};
        indicator->sprite = sprite;
        indicator->textHint = hint;
        indicator->changeSpeed = 1;
        frames(1);
    }
    SpriteRenderer* sprite = nullptr;
    SceneObject* hint = nullptr;
    ColorIndicator* indicator = nullptr;
};

TEST_F(ColorIndicatorTest, DriftsToBadShowsTheHintAndSnapsBackAtAHoop) {
    // Shown by hand first, so that finding it hidden proves the idle indicator hides it.
    hint->setActive(true);
    frames(30);
    EXPECT_FALSE(hint->activeSelf()) << "idle on the main menu";
    EXPECT_EQ(indicator->timer(), 0);

    game->StartGame();
    frames(30);
    EXPECT_NEAR(sprite->color.r, 0.5f, 0.02f);
    EXPECT_NEAR(sprite->color.g, 0.5f, 0.02f);
    EXPECT_FALSE(hint->activeSelf());
    frames(30);
    EXPECT_TRUE(hint->activeSelf());
    EXPECT_EQ(sprite->color, indicator->badColor);

    raiseAsOwner(world.events<DroneControlEvents>().OnHoopChecked);
    frames(1);
    EXPECT_EQ(sprite->color, indicator->goodColor);
    EXPECT_FALSE(hint->activeSelf());
    // 0.7 s is 42 frames, which leaves about 8 frames of drift: enough for some red, far from the
    // hint.
    frames(50);  // 0.7 s of grace, then the drift starts again
    EXPECT_GT(sprite->color.r, 0);

    game->LevelFinish(false);
    frames(1);
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_EQ(indicator->timer(), 0);
}

// Given the route, the drift waits for a ring flown past: rings far apart never nag.
TEST_F(ColorIndicatorTest, WithARouteOnlyAMissedRingStartsTheDrift) {
    indicator->route = route;
    // Spacing 4 on twenty points puts rings at points 4, 8 and 12, that is z = 16, 32 and 48. The
    // seed must be set right before Spawn, which draws from it.
    gameRandom(world).seed(seedForSpacing(4));
    follower->Spawn();
    game->StartGame();
    // Nothing here moves the indicator's object, so no ring falls behind it however long play
    // lasts.
    frames(600);
    EXPECT_EQ(sprite->color, indicator->goodColor) << "ten seconds without a ring, none missed";
    EXPECT_FALSE(hint->activeSelf());

    // The search skips point 0, which is never a hoop.
    const auto ring = std::find_if(route->waypoints.begin() + 1, route->waypoints.end(),
                                   [](const Handle<SceneObject>& p) { return p->activeSelf(); });
    ASSERT_NE(ring, route->waypoints.end()) << "the spawn put up rings";
    // Lands at z = 18, past the ring at 16 but short of the next at 32, so exactly one ring is
    // missed.
    indicator->object().setPosition((*ring)->position() + Vec3{0, 3, 2});  // over it, not through
    frames(60);
    EXPECT_TRUE(indicator->missed());
    EXPECT_TRUE(hint->activeSelf()) << "a second after the miss";

    raiseAsOwner(world.events<DroneControlEvents>().OnHoopChecked);
    // The indicator still stands past the same ring, so this also shows that a cleared miss is not
    // reported again.
    frames(600);
    EXPECT_EQ(sprite->color, indicator->goodColor) << "a passed ring clears the miss";
    EXPECT_FALSE(hint->activeSelf());
}

TEST_F(ColorIndicatorTest, TheHintShowsStrictlyAboveFourFifths) {
    // The drift is passed in directly and no frame runs, so the timer plays no part. The case of 5
    // has to stay last, because the colour check after the loop reads what it left.
    struct Case {
        float drift;
        bool shown;
    } const cases[] = {{-1, false}, {0.8f, false}, {0.8001f, true}, {5, true}};
    for (const Case& c : cases) {
        indicator->LerpColor(c.drift);
        EXPECT_EQ(hint->activeSelf(), c.shown) << c.drift;
    }
    EXPECT_EQ(sprite->color, indicator->badColor) << "clamped at 1";
}

}  // namespace
}  // namespace qf::hoopstest
