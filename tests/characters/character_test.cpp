// The keyboard character's jump, dash and ground check, the push of a character mover, and
// the rigid-body character's stair climbing against a step and a wall.
#include <cmath>

#include "characters/character.hpp"
#include "characters/rigidbody_interaction.hpp"
#include "characters/stair_climb.hpp"
#include "characters_fixture.hpp"
#include "platform/kits/log.hpp"
#include "platform/scene/time.hpp"

namespace qf::chartest {
namespace {

// A floor on the Ground layer and a keyboard character standing on it.
constexpr std::string_view kFloor = R"(
  {"name": "Floor", "layer": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]})";
// Starts with a comma because it is appended to kFloor in one list of objects. The floor's top is
// at y 0 (centre -0.5, height 1) and Feet starts at 1.1 - 1 = 0.1, just above it, so tests run
// some frames first to let the walker settle. The zero in Drag leaves the vertical axis out of the
// dash.
constexpr std::string_view kWalker = R"(,
  {"name": "Walker", "position": [0, 1.1, 0], "components": [
    {"type": "CharacterMover", "fields": {"radius": 0.4, "height": 2}},
    {"type": "Character", "fields": {"Ground": ["Ground"], "Drag": [4, 0, 4], "DashDistance": 5}},
    {"type": "RigidbodyInteraction", "fields": {"pushPower": 2}}],
   "children": [{"name": "Feet", "position": [0, -1, 0]}]})";

TEST(CharacterRules, JumpAndDashSpeeds) {
    // The speed that just reaches height 2 is the root of 2 * 2 * 9.81 = 39.24, about 6.264.
    EXPECT_NEAR(Character::jumpSpeed(2, -9.81f), 6.264f, 1e-3);
    EXPECT_EQ(Character::jumpSpeed(2, 9.81f), 0) << "gravity pulling up gives no jump, not NaN";
    EXPECT_EQ(Character::jumpSpeed(0, -9.81f), 0);
    // About 19.36 units per second: ln(1.0667) is 0.0645, times 5 and 60.
    EXPECT_NEAR(Character::dashSpeed(5, 4, 1.f / 60), 5 * std::log(1 + 4.f / 60) * 60, 1e-3);
    EXPECT_EQ(Character::dashSpeed(5, 0, 1.f / 60), 0) << "no drag on the axis, no dash along it";
    EXPECT_EQ(Character::dashSpeed(5, 4, 0), 0) << "a stopped clock gives no dash, not NaN";
    // Here 1 + drag * dt is 1 - 2 = -1, which has no real logarithm.
    EXPECT_EQ(Character::dashSpeed(5, -120, 1.f / 60), 0) << "a drag past -1/dt gives no dash";
}

TEST_F(CharactersTest, TheKeyboardCharacterJumpsToItsHeightAndDashesAlongItsDraggedAxes) {
    load(std::string(kFloor) + std::string(kWalker));
    frames(30);
    SceneObject& walker = at("/Walker");
    // Measured after settling rather than taken from the scene's 1.1, so the small starting gap
    // does not count towards the jump.
    const float standing = walker.position().y;

    frame([](InputState& in) { in.keyDown(Key::Space); });
    frame([](InputState& in) { in.keyUp(Key::Space); });
    float peak = standing;
    // A jump at 6.264 under a gravity of 9.81 lasts about 1.28 seconds, or 77 frames, so 90 frames
    // cover both the peak and the landing that is checked below.
    for (int i = 0; i < 90; ++i) {
        frames(1);
        peak = std::max(peak, walker.position().y);
    }
    EXPECT_NEAR(peak - standing, 2, 0.12) << "JumpHeight 2";
    EXPECT_NEAR(walker.position().y, standing, 0.05) << "back on the floor";

    // Facing +z; the dash moves forward and the drag brings it to rest.
    LogCapture log;
    const float z0 = walker.position().z;
    frame([](InputState& in) { in.keyDown(Key::LeftShift); });
    frame([](InputState& in) { in.keyUp(Key::LeftShift); });
    frames(120);
    EXPECT_GT(walker.position().z - z0, 1);
    EXPECT_NEAR(walker.position().x, 0, 1e-3);
    // The capture begins after the jump, so this counts messages from the dash and its slowing
    // down alone; a dash that logged again while coming to rest would fail here.
    EXPECT_EQ(log.count(LogLevel::Info), 1u);

    // Arrows walk it, and it turns to face where it walks.
    const float x0 = walker.position().x;
    frame([](InputState& in) { in.keyDown(Key::Right); });
    frames(30);
    frame([](InputState& in) { in.keyUp(Key::Right); });
    EXPECT_GT(walker.position().x - x0, 1);
    EXPECT_NEAR(walker.forward().x, 1, 1e-3);
}

TEST_F(CharactersTest, AStoppedClockLeavesTheDashingCharacterWhereItIs) {
    load(std::string(kFloor) + std::string(kWalker));
    frames(10);
    // The dash formula divides by the frame time, which is now zero, and 0 / 0 would put a NaN
    // into the position that later moves could not remove. Jump and dash are pressed in the same
    // frame so that both paths meet the stopped clock.
    world.time().timeScale = 0;
    frame([](InputState& in) {
        in.keyDown(Key::LeftShift);
        in.keyDown(Key::Space);
    });
    frames(3);
    const Vec3 p = at("/Walker").position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

TEST_F(CharactersTest, AMoverPushesABoxItWalksIntoButNotOneItStepsDownOnto) {
    load(std::string(kFloor) + std::string(kWalker) + R"(,
      {"name": "Box", "position": [0, 0.5, 2], "components": [{"type": "BoxCollider"}, {"type": "RigidBody", "fields": {"mass": 1}}]})");
    frames(5);
    auto& push = get<RigidbodyInteraction>("/Walker");
    RigidBody& box = get<RigidBody>("/Box");
    // The hits are built by hand to give exact directions around the -0.3 limit on y. The two
    // refused ones come first, while the box is still at rest, so a zero velocity proves that
    // neither pushed it.
    CharacterMoverHit hit;
    hit.body = &box;
    hit.moveDirection = normalized(Vec3{0, -0.5f, 0.866f});
    push.characterHit(hit);
    EXPECT_EQ(box.velocity(), (Vec3{0, 0, 0}));
    hit.moveDirection = {0, -0.3f, 0.95f};
    push.characterHit(hit);
    EXPECT_EQ(box.velocity(), (Vec3{0, 0, 0})) << "the float nearest -0.3 is below the double -0.3";
    // A level direction is accepted, and pushPower 2 scales it to (1.2, 0, 1.6).
    hit.moveDirection = {0.6f, 0, 0.8f};
    push.characterHit(hit);
    EXPECT_NEAR(box.velocity().x, 1.2f, 1e-5);
    EXPECT_NEAR(box.velocity().z, 1.6f, 1e-5);

    // Walking into it for real moves it.
    const float z0 = box.position().z;
    frame([](InputState& in) { in.keyDown(Key::Up); });
    frames(60);
    EXPECT_GT(box.position().z - z0, 0.3f);
}

// A rigid-body figure with its ray markers, facing +z towards an obstacle 1 unit ahead.
std::string climber(float obstacleHeight) {
    // The obstacle's base is at y 0 and its near face at z 1.5 - 0.5 = 1, within the maxDist of
    // 1.2. The markers sit at heights 0.1 and 0.6, so a 0.3 obstacle blocks the lower one alone,
    // while one 3 high blocks both.
    return std::string(kFloor) + R"(,
      {"name": "Figure", "position": [0, 0.5, 0], "components": [
        {"type": "SphereCollider", "fields": {"radius": 0.5}},
        {"type": "RigidBody", "fields": {"freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true}},
        {"type": "StairClimb", "fields": {"groundLayer": ["Ground"], "stepRayLower": "/Figure/Low", "stepRayUpper": "/Figure/High",
                                          "maxDist": 1.2, "stepHeight": 3}}],
       "children": [{"name": "Low", "position": [0, -0.4, 0]}, {"name": "High", "position": [0, 0.1, 0]}]},
      {"name": "Obstacle", "layer": "Ground", "position": [0, )" +
           std::to_string(obstacleHeight / 2) +
           R"(, 1.5], "components": [{"type": "BoxCollider", "fields": {"size": [4, )" +
           std::to_string(obstacleHeight) + R"(, 1]}}]})";
}

// The highest point is tracked over all 30 frames because the figure may sink again after a lift.
// It starts at 0.5, so passing 0.55 shows a real rise.
TEST_F(CharactersTest, StairClimbLiftsAtALowStep) {
    load(climber(0.3f));
    float highest = 0;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        highest = std::max(highest, at("/Figure").position().y);
    }
    EXPECT_GT(get<StairClimb>("/Figure").climbs(), 0);
    EXPECT_GT(highest, 0.55f) << "lifted";
}

// The height is checked as well as the climb count, so a lift that went uncounted would also fail.
TEST_F(CharactersTest, StairClimbDoesNotLiftAtAWall) {
    load(climber(3));
    frames(30);
    EXPECT_EQ(get<StairClimb>("/Figure").climbs(), 0);
    EXPECT_NEAR(at("/Figure").position().y, 0.5f, 0.02f);
}

}  // namespace
}  // namespace qf::chartest

namespace qf::chartest {
namespace {

TEST_F(CharactersTest, SlidingBlocksAndSpinnersWaitForPlayToStartAndAgainForEachAttempt) {
    load(R"({"name": "L"}, {"name": "R", "position": [10, 0, 0]},
            {"name": "M", "components": [{"type": "MoveBetweenPoints", "fields": {"leftBoundary": "/L", "rightBoundary": "/R"}}]},
            {"name": "S", "components": [{"type": "Rotate", "fields": {"directionVector": [0, 90, 0]}}]})");
    // Both helpers look the object up at each call, so no pointer is held across PlayAgain.
    const auto x = [&] { return world.find("/M")->position().x; };
    const auto yaw = [&] { return world.find("/S")->euler().y; };
    frames(120);
    EXPECT_EQ(x(), 0) << "two seconds on the menu";
    EXPECT_EQ(yaw(), 0);
    play();
    frames(30);
    // 5 is the midpoint between the boundaries at x 0 and 10, and 30 frames are half a second.
    EXPECT_NEAR(x(), 5, 0.1f) << "half a swing in half a second of play";
    // 90 degrees a second for half a second is about 45, so 40 leaves some slack.
    EXPECT_GT(yaw(), 40);

    // A new attempt starts the swing where the first one started, and waits again.
    world.instance<GameManager>()->PlayAgain();
    frames(60);
    EXPECT_EQ(x(), 0);
    play();
    frames(30);
    // The same 5 as in the first attempt shows that the swing's time was reset; a swing that had
    // carried on from its earlier place would be elsewhere by now.
    EXPECT_NEAR(x(), 5, 0.1f);
}

// Two boxes and a pad 4 wide and 2 deep at z 10, with a clock of two seconds.
struct YardCase {
    // Printed when the case fails. The positions are applied once play has started, and frames is
    // how long the yard then runs before the page is compared with ends.
    const char* what;
    Vec3 a, b;
    int frames;
    PageState ends;
};

class YardGoalTest : public CharactersTest, public ::testing::WithParamInterface<YardCase> {};

TEST_P(YardGoalTest, EndsAsTheBoxesLieAndTheClockRuns) {
    // Both boxes start off the pad, which spans x -2 to 2 and z 9 to 11, so the goal cannot be met
    // before the case places them.
    load(R"({"name": "Pad", "position": [0, 0, 10], "scale": [4, 0.1, 2]},
        {"name": "A", "position": [0, 0.4, 0]}, {"name": "B", "position": [3, 0.4, 0]},
        {"name": "Goal", "components": [{"type": "YardGoal", "fields": {"zone": "/Pad", "boxes": ["/A", "/B"], "timeLimit": 2}}]})");
    play();
    world.find("/A")->setPosition(GetParam().a);
    world.find("/B")->setPosition(GetParam().b);
    frames(GetParam().frames);
    EXPECT_EQ(world.instance<GameManager>()->pageState(), GetParam().ends) << GetParam().what;
}

// The first case puts B exactly on the corner (-2, 9), so the pad's edges count as inside, while
// 2.1 in the second is just past x 2. Sixty frames are one second of the two-second clock, so that
// level must still be in play. The two-frame cases finish long before the clock could end them,
// and 125 frames, about 2.08 seconds, run just past it.
INSTANTIATE_TEST_SUITE_P(
    Yard, YardGoalTest,
    ::testing::Values(
        YardCase{"both on the pad, one on its edge", {1.9f, 0.4f, 10.9f}, {-2, 0.4f, 9}, 2, PageState::LevelWin},
        YardCase{"one on it, the other just beside it", {0, 0.4f, 10}, {2.1f, 0.4f, 10}, 60, PageState::Play},
        YardCase{"one off the yard", {0, 0.4f, 10}, {3, -2.5f, 0}, 2, PageState::GameOver},
        YardCase{"the clock out", {0, 0.4f, 10}, {3, 0.4f, 0}, 125, PageState::GameOver}));

}  // namespace
}  // namespace qf::chartest
