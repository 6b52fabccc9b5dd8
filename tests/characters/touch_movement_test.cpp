// The touch reader in a world: the drag source, the one reader kept across scene loads, the
// game manager it listens to after a scene change, and the swipe dashes of the yard.
#include "characters/touch_movement.hpp"
#include "characters/character.hpp"
#include "characters/swipe_dash.hpp"
#include "characters_fixture.hpp"

namespace qf::chartest {
namespace {

using Dir = TouchMovement::Direction;

// Exercises the touch reader, which turns pointer movement into a bounded drag amount and a
// direction, and the dash that a fast swipe triggers. Tests feed one pointer event per frame,
// since movement is measured from one frame to the next, and then look at the reader's fields or
// the walker's position. The reader is shared state that outlives a scene load, so two tests load
// a second scene and check which reader survives and which game manager it obeys. Play has to be
// started before drags count.
constexpr std::string_view kReader = R"({"name": "Input", "components": [{"type": "TouchMovement"}]})";

class TouchMovementTest : public CharactersTest {
protected:
    // Dereferences the world's instance, so a scene holding a reader must have been loaded first.
    TouchMovement& reader() { return *world.instance<TouchMovement>(); }
    // Walks the world's components instead of asking for the instance, which would give one reader
    // even if a duplicate were still alive.
    int readers() const {
        int n = 0;
        for (const Component* c : world.components())
            if (dynamic_cast<const TouchMovement*>(c)) ++n;
        return n;
    }
};

TEST_F(TouchMovementTest, TheDragSourceBoundsTheStepAndLeavesTheDirectionAlone) {
    load(kReader);
    play();
    frame([](InputState& in) { in.touchDown({500, 500}); });
    frame([](InputState& in) { in.touchMove({500, 540}); });
    ASSERT_EQ(reader().direction, Dir::up);

    // From here the same pointer moves are read through the other source. The move from x 500 to
    // 488 goes left, yet the delta is a positive size and the earlier direction stays.
    reader().inputType = TouchMovement::InputType::Mouse;
    frame([](InputState& in) { in.touchMove({488, 540}); });
    EXPECT_EQ(reader().delta, 5) << "12 pixels, bounded by maxDelta";
    EXPECT_EQ(reader().direction, Dir::up) << "kept from before";
    // Three pixels is below the bound of 5, so the distance passes through unchanged.
    frame([](InputState& in) { in.touchMove({485, 540}); });
    EXPECT_EQ(reader().delta, 3);
    frame([](InputState& in) { in.touchUp(); });
    EXPECT_EQ(reader().delta, 0) << "no button, no drag";
}

TEST_F(TouchMovementTest, OneReaderLivesOnAcrossSceneLoads) {
    // Both fields differ from the defaults: maxDelta is taken from the scene, while inputType is
    // overridden.
    load(
        R"({"name": "Input", "components": [{"type": "TouchMovement", "fields": {"inputType": "Arrows", "maxDelta": 7}}]})");
    EXPECT_EQ(reader().inputType, TouchMovement::InputType::Touch) << "the scene cannot choose the source";
    TouchMovement* first = &reader();

    // The second object has another name and another maxDelta, so the checks can tell which of the
    // two readers survived.
    load(R"({"name": "Input2", "components": [{"type": "TouchMovement", "fields": {"maxDelta": 9}}]})");
    frames(1);
    EXPECT_EQ(readers(), 1);
    EXPECT_EQ(world.instance<TouchMovement>(), first);
    EXPECT_EQ(reader().maxDelta, 7);
    EXPECT_EQ(world.find("/Input2"), nullptr) << "the newcomer took its object with it";
    EXPECT_NE(world.find("/Input"), nullptr);
}

TEST_F(TouchMovementTest, AfterASceneChangeItFollowsTheNewGameManager) {
    load(kReader);
    play();
    frame([](InputState& in) { in.touchDown({500, 500}); });
    // A press without any movement already gives 5 during play. That makes the 0 after the same
    // press on the new scene's menu a real sign that the reader is idle.
    ASSERT_EQ(reader().delta, 5);
    // The pointer is released before the scene change so that the next touchDown counts as a fresh
    // press.
    frame([](InputState& in) { in.touchUp(); });

    load("");
    frames(1);
    ASSERT_TRUE(world.instance<GameManager>()->gameOver) << "the new scene opens on its menu";
    frame([](InputState& in) { in.touchDown({500, 500}); });
    EXPECT_EQ(reader().delta, 0) << "idle on the new scene's menu";
    frame([](InputState& in) { in.touchUp(); });

    world.instance<GameManager>()->StartGame();
    frame([](InputState& in) { in.touchDown({500, 500}); });
    // The move is 60 pixels left and 5 up: the direction comes out as left, and the 60 is cut to
    // the bound of 5.
    frame([](InputState& in) { in.touchMove({440, 505}); });
    EXPECT_EQ(reader().direction, Dir::left);
    EXPECT_EQ(reader().delta, 5);
}

TEST_F(TouchMovementTest, AFlickDashesTheCharacterOnceAndADragDoesNot) {
    load(R"({"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "scale": [40, 1, 40],
             "components": [{"type": "BoxCollider"}]},
            {"name": "Walker", "position": [0, 1, 0], "components": [
              {"type": "CharacterMover", "fields": {"radius": 0.35, "height": 1.7, "center": [0, 0.15, 0]}},
              {"type": "Character", "fields": {"Ground": ["Ground"], "Drag": [6, 0, 6], "DashDistance": 4}},
              {"type": "SwipeDash", "fields": {"minMovement": 12}}],
             "children": [{"name": "Feet", "position": [0, -0.7, 0]}]},
            {"name": "Input", "components": [{"type": "TouchMovement"}]})");
    play();
    // The walker gets time to settle on the ground before its starting position is recorded.
    frames(30);
    const Vec3 start = at("/Walker").position();
    // A slow drag to the right: 6 pixels a frame is steering, not a flick.
    frame([](InputState& in) { in.touchDown({500, 500}); });
    // The drag covers 60 pixels in total, well over the threshold of 12, but no frame exceeds 6. A
    // dash here would mean the distance was being summed over frames.
    for (int i = 1; i <= 10; ++i) frame([i](InputState& in) { in.touchMove({500.f + 6 * i, 500}); });
    frame([](InputState& in) { in.touchUp(); });
    frames(30);
    EXPECT_NEAR(at("/Walker").position().x, start.x, 1e-3);
    EXPECT_EQ(world.instance<TouchMovement>()->minMovement, 12) << "the yard sets the reader's threshold";

    // A flick to the left over three frames: one dash, close to DashDistance.
    frame([](InputState& in) { in.touchDown({500, 500}); });
    // Each of the three frames moves 40 pixels and passes the threshold by itself. A dash per
    // frame would carry the walker about 12 units, so ending near -4 proves a single one.
    for (int i = 1; i <= 3; ++i) frame([i](InputState& in) { in.touchMove({500.f - 40 * i, 500}); });
    frame([](InputState& in) { in.touchUp(); });
    // Ninety frames let the dash run out against the drag before the distance is measured.
    frames(90);
    EXPECT_NEAR(at("/Walker").position().x - start.x, -4, 0.5);
    EXPECT_NEAR(at("/Walker").position().z, start.z, 1e-3);

    // Up the screen is forward.
    frame([](InputState& in) { in.touchDown({500, 500}); });
    // The 5 pixels sideways must not turn the swipe: with 60 pixels upward it counts as up, which
    // moves the walker along positive z.
    frame([](InputState& in) { in.touchMove({505, 560}); });
    frame([](InputState& in) { in.touchUp(); });
    frames(90);
    EXPECT_NEAR(at("/Walker").position().z - start.z, 4, 0.5);
}

}  // namespace
}  // namespace qf::chartest
