// The object movers: the swing's boundaries and its stops, the glide onto a target, the rise,
// and the spin; and the references the loader insists on.
#include <gmock/gmock.h>

#include <cmath>

#include "../feedback/feedback_fixture.hpp"
#include "../support/raise_event.hpp"
#include "characters/move_between_points.hpp"
#include "characters/move_to_target.hpp"
#include "characters/move_up.hpp"
#include "characters/register.hpp"
#include "characters/rotate.hpp"
#include "flow/game_manager.hpp"
#include "platform/scene/data_value.hpp"

namespace qf::feedbacktest {
namespace {

// Each test loads a small scene as text, runs a counted number of frames at 1/60 s and compares
// positions and angles with values worked out from the fields. The swing tests share loadSwing,
// whose track is 10 units long. Stops are checked by looking the component or object up again,
// since a mover may remove itself or switch its object off.
class MoversTest : public FeedbackTest {
protected:
    // The base set-up runs first and the character types are added after it, both before a test
    // loads text that names those types.
    void SetUp() override {
        FeedbackTest::SetUp();
        registerCharactersTypes();
    }
    // A mover between markers at x = 0 and x = 10.
    void loadSwing(const std::string& fields = "") {
        // Extra fields are pasted right after the value of rightBoundary, so a string that is not
        // empty has to begin with a comma.
        load(R"([{"name": "L", "position": [0, 0, 0]}, {"name": "R", "position": [10, 0, 0]},
                 {"name": "M", "components": [{"type": "MoveBetweenPoints", "fields": {
                   "leftBoundary": "/L", "rightBoundary": "/R")" +
             fields + "}}]}]");
    }
    float x(std::string_view path) { return at(path).position().x; }
};

TEST_F(MoversTest, TheSwingTurnsAtEachBoundary) {
    loadSwing();
    // One crossing of 10 units takes 60 frames and a full swing 120, so frame 150 matches frame
    // 30.
    const struct {
        int frame;
        float x;
    } table[] = {{0, 0}, {30, 5}, {60, 10}, {90, 5}, {120, 0}, {150, 5}};
    int frame = 0;
    for (const auto& row : table) {
        // The table holds frames counted from the start, so only the difference to the previous
        // row is run.
        frames(row.frame - frame);
        frame = row.frame;
        EXPECT_NEAR(x("/M"), row.x, 1e-3) << "frame " << row.frame;
    }
}

TEST_F(MoversTest, TheSwingStopsForGoodOnAWinOrAStopLayer) {
    loadSwing();
    frames(15);
    raiseAsOwner(world.events<GameManagerEvents>().OnLevelWin);
    frames(15);
    // 15 frames are a quarter of a crossing, so x is 2.5. Had the swing gone on for the next 15
    // frames, x would be 5.
    EXPECT_NEAR(x("/M"), 2.5f, 1e-3);
    EXPECT_EQ(at("/M").component<MoveBetweenPoints>(), nullptr);

    // Touching a stop layer stops it where it is; touching another layer does not.
    ProjectSettings walls;
    // The layer's name must be in the settings before a scene that uses it is loaded, so this part
    // builds its own world and library around them.
    walls.layers[8] = "Wall";
    World w;
    SceneLibrary lib{w, walls, QF_SOURCE_DIR};
    lib.loadSceneText(R"({"objects": [{"name": "L"}, {"name": "R", "position": [10, 0, 0]},
        {"name": "Wall", "layer": "Wall"}, {"name": "Floor"},
        {"name": "M", "components": [{"type": "MoveBetweenPoints", "fields": {
          "leftBoundary": "/L", "rightBoundary": "/R", "stopLayer": ["Wall"]}}]}]})",
                      "test.json");
    // The second contact removes the component, so this reference is not used after it; the checks
    // look the mover up afresh.
    auto& mover = *w.find("/M")->component<MoveBetweenPoints>();
    Contact floor{};
    floor.otherObject = w.find("/Floor");
    mover.collisionEntered(floor);
    EXPECT_NE(w.find("/M")->component<MoveBetweenPoints>(), nullptr);
    Contact wall{};
    wall.otherObject = w.find("/Wall");
    mover.collisionEntered(wall);
    EXPECT_EQ(w.find("/M")->component<MoveBetweenPoints>(), nullptr);
}

TEST_F(MoversTest, AGlideWaitsForItsCallThenSwitchesOffOnArrival) {
    load(R"([{"name": "T", "position": [4, 2, 0], "euler": [0, 90, 0]}, {"name": "Gate"},
             {"name": "M", "components": [{"type": "MoveToTarget", "fields": {
               "target": "/T", "speed": 30, "disableOnReach": ["/Gate"]}}]}])");
    frames(10);
    EXPECT_EQ(at("/M").position(), (Vec3{0, 0, 0}));
    get<MoveToTarget>("/M").MoveObject();
    // Speed times frame time is 30 / 60 = 0.5, used as a share of the distance: x goes from 0 to 2
    // of 4. Half a unit along the path would give only about 0.45.
    frames(1);
    // Half the way in one frame (30 per second at 1/60 s), already turned like the target.
    EXPECT_NEAR(x("/M"), 2, 1e-4);
    EXPECT_NEAR(at("/M").euler().y, 90, 1e-3);
    EXPECT_TRUE(at("/M").activeSelf());
    frames(20);
    // Arrival switches off both the mover's own object and the ones listed in disableOnReach.
    EXPECT_FALSE(at("/M").activeSelf());
    EXPECT_FALSE(at("/Gate").activeSelf());
}

TEST_F(MoversTest, ARiseGoesUpFromWhereItWasLastEnabled) {
    load(
        R"([{"name": "Up", "position": [1, 0, 0], "components": [{"type": "MoveUp", "fields": {"dy": 2, "moveSpeed": 6}}]},
             {"name": "Down", "components": [{"type": "MoveUp", "fields": {"dy": -2, "moveSpeed": 6}}]}])");
    // Two seconds are ample for 2 units. A negative dy lies below the start, so that object does
    // not move at all.
    frames(120);
    EXPECT_NEAR(at("/Up").position().y, 2, 1e-3);
    EXPECT_EQ(at("/Down").position(), (Vec3{0, 0, 0}));
    // Enabling again takes the present height as the new start, so the next rise ends at 2 + 2 = 4
    // and not at 2 again.
    at("/Up").setActive(false);
    at("/Up").setActive(true);
    frames(120);
    EXPECT_NEAR(at("/Up").position().y, 4, 1e-3);
    EXPECT_NEAR(x("/Up"), 1, 1e-5);
}

TEST_F(MoversTest, ASpinTurnsItsRatePerSecond) {
    load(
        R"([{"name": "Free", "components": [{"type": "Rotate", "fields": {"directionVector": [0, 45, 0], "speed": 2}}]},
             {"name": "Still", "components": [{"type": "Rotate", "fields": {"directionVector": [0, 45, 0], "speed": 0}}]},
             {"name": "Upright", "euler": [20, 0, 10], "components": [{"type": "Rotate", "fields": {
               "fixOneAxis": true, "optionTwo": true, "speed": 90}}]}])");
    // 60 frames are one second: Free turns 45 * 2 = 90 degrees. Upright turns 90 about y while its
    // starting tilt of 20 and 10 is set to zero.
    frames(60);
    EXPECT_NEAR(at("/Free").euler().y, 90, 0.05);
    EXPECT_NEAR(at("/Still").euler().y, 0, 1e-5);
    const Vec3 upright = at("/Upright").euler();
    EXPECT_NEAR(upright.y, 90, 0.05);
    EXPECT_NEAR(upright.x, 0, 1e-4);
    EXPECT_NEAR(upright.z, 0, 1e-4);
}

TEST_F(MoversTest, MissingReferencesAreRefusedWithTheirPlace) {
    const struct {
        std::string component;
        std::string message;
    } cases[] = {
        {R"({"type": "MoveBetweenPoints", "fields": {"leftBoundary": "/A"}})", "fields.rightBoundary: must be set"},
        {R"({"type": "MoveToTarget", "fields": {"speed": 1}})", "fields.target: must be set"},
        {R"({"type": "MoveToTarget", "fields": {"target": "/A", "disableOnReach": [null]}})",
         "fields.disableOnReach[0]: must be set"},
    };
    // A refusal has to name the file, the object and the field, down to the index for an entry of
    // a list.
    for (const auto& c : cases) {
        const std::string why =
            refusalOf(R"({"objects": [{"name": "A"}, {"name": "Mover", "components": [)" + c.component + "]}]}");
        EXPECT_THAT(why, ::testing::HasSubstr("test.json")) << c.component;
        EXPECT_THAT(why, ::testing::HasSubstr("Mover")) << c.component;
        EXPECT_THAT(why, ::testing::HasSubstr(c.message)) << c.component;
    }
}

}  // namespace
}  // namespace qf::feedbacktest
