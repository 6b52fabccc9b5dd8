// The rules that turn raw pointer and key input into the readers' values: the touch reader's
// swipe directions and the joystick's dead zone, normalising, axis options and snapping.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/joystick.hpp"
#include "characters/touch_movement.hpp"
#include "platform/input/input_state.hpp"

namespace qf {
namespace {

using Dir = TouchMovement::Direction;

TEST(TouchMovementRules, SwipeDirections) {
    struct Case {
        Vec2 movement;
        float minMovement;
        Dir expected;
    };
    const Case cases[] = {
        // The main axis decides, sign gives the side; zero horizontal counts as right only past the minimum.
        {{5, 1}, 0.1f, Dir::right},
        {{-5, 1}, 0.1f, Dir::left},
        {{1, 5}, 0.1f, Dir::up},
        {{1, -5}, 0.1f, Dir::down},
        // An exact diagonal matches neither axis.
        {{3, 3}, 0.1f, Dir::none},
        {{-3, 3}, 0.1f, Dir::none},
        // Exactly the minimum is not a swipe; just past it is.
        {{0.1f, 0}, 0.1f, Dir::none},
        {{0.11f, 0}, 0.1f, Dir::right},
        {{0, -0.1f}, 0.1f, Dir::none},
        // A resting finger.
        {{0, 0}, 0.1f, Dir::none},
        {{0, 0}, 0, Dir::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TouchMovement::swipeDirection(c.movement, c.minMovement), c.expected)
            << "movement (" << c.movement.x << ", " << c.movement.y << ") min " << c.minMovement;
}

TEST(TouchMovementRules, TheFirstHeldArrowInOrderWins) {
    struct Case {
        std::vector<Key> held;
        Dir expected;
    };
    const Case cases[] = {
        {{}, Dir::none},
        {{Key::Down}, Dir::down},
        {{Key::Right, Key::Left}, Dir::left},
        {{Key::Down, Key::Up}, Dir::up},
        {{Key::Up, Key::Right}, Dir::right},
    };
    for (const Case& c : cases) {
        InputState input;
        input.beginFrame();
        for (Key k : c.held) input.keyDown(k);
        input.endFeed(1.f / 60);
        EXPECT_EQ(TouchMovement::arrowDirection(input), c.expected) << c.held.size() << " keys";
    }
}

TEST(JoystickRules, FormattingAnOffset) {
    struct Case {
        Vec2 offset;
        AxisOptions axes;
        float deadZone;
        Vec2 expected;
    };
    const Case cases[] = {
        // Inside the ring the offset is the input.
        {{0.5f, 0}, AxisOptions::Both, 0, {0.5f, 0}},
        {{0.3f, -0.4f}, AxisOptions::Both, 0, {0.3f, -0.4f}},
        // At the dead zone exactly: nothing; just above: the raw offset.
        {{0.3f, 0.4f}, AxisOptions::Both, 0.5f, {0, 0}},
        {{0.3f, 0.41f}, AxisOptions::Both, 0.5f, {0.3f, 0.41f}},
        // Beyond the ring: unit length.
        {{3, 4}, AxisOptions::Both, 0, {0.6f, 0.8f}},
        // One axis only: the other is dropped before the dead zone and the length are taken.
        {{0.5f, 0.9f}, AxisOptions::Horizontal, 0, {0.5f, 0}},
        {{2, 0.9f}, AxisOptions::Horizontal, 0, {1, 0}},
        {{0.5f, -0.9f}, AxisOptions::Vertical, 0, {0, -0.9f}},
        {{0.1f, 0.9f}, AxisOptions::Horizontal, 0.2f, {0, 0}},
    };
    for (const Case& c : cases) {
        const Vec2 got = Joystick::formatInput(c.offset, c.axes, c.deadZone);
        EXPECT_NEAR(got.x, c.expected.x, 1e-6f) << c.offset.x << "," << c.offset.y;
        EXPECT_NEAR(got.y, c.expected.y, 1e-6f) << c.offset.x << "," << c.offset.y;
    }
}

TEST(JoystickRules, SnappingSectors) {
    // A unit input at an angle from straight up, clockwise.
    const auto at = [](double degrees) {
        const double r = degrees * 3.14159265358979323846 / 180;
        return Vec2{static_cast<float>(std::sin(r)), static_cast<float>(std::cos(r))};
    };
    struct Case {
        double degrees;
        float horizontal, vertical;  // snapped with both axes reported
    };
    const Case cases[] = {
        {0, 0, 1},    {22.4, 0, 1}, {23, 1, 1},   {45, 1, 1},   {67, 1, 1},   {68, 1, 0},   {90, 1, 0},     {112, 1, 0},
        {113, 1, -1}, {157, 1, -1}, {158, 0, -1}, {180, 0, -1}, {-45, -1, 1}, {-90, -1, 0}, {-135, -1, -1},
    };
    for (const Case& c : cases) {
        const Vec2 input = at(c.degrees);
        EXPECT_EQ(Joystick::snapValue(input.x, AxisOptions::Horizontal, AxisOptions::Both, input), c.horizontal)
            << c.degrees << " degrees";
        EXPECT_EQ(Joystick::snapValue(input.y, AxisOptions::Vertical, AxisOptions::Both, input), c.vertical)
            << c.degrees << " degrees";
    }
    // A single selected axis snaps to the sign; zero stays zero.
    EXPECT_EQ(Joystick::snapValue(0.2f, AxisOptions::Horizontal, AxisOptions::Horizontal, {0.2f, 0}), 1);
    EXPECT_EQ(Joystick::snapValue(-0.01f, AxisOptions::Horizontal, AxisOptions::Horizontal, {-0.01f, 0}), -1);
    EXPECT_EQ(Joystick::snapValue(0, AxisOptions::Vertical, AxisOptions::Both, {1, 0}), 0);
}

}  // namespace
}  // namespace qf
