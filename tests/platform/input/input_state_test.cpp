/*
 * Feeds touches and keys to an InputState one frame at a time and checks what it reports after
 * each. The helper frame() wraps the feed calls between beginFrame and endFeed, and the queries
 * come after that. Most tests keep one InputState through many frames, so an expected value often
 * depends on the frames before it and the steps cannot be reordered freely. Axis tests go through
 * holdFor(), which repeats such frames with a fixed set of keys down.
 */
#include "platform/input/input_state.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace qf {
namespace {

constexpr float frameTime = 1.f / 60.f;

// Runs one whole frame with the given feed calls.
void frame(InputState& input, const std::function<void(InputState&)>& feed = {}) {
    // The order matters: pressed and released describe only the feed calls since beginFrame, and
    // endFeed gets the frame time by which the axes ramp. A frame without feed calls still runs
    // both, which is how an edge from the frame before goes away.
    input.beginFrame();
    if (feed) feed(input);
    input.endFeed(frameTime);
}

TEST(InputState, PointerAcrossFrames) {
    struct Step {
        const char* what;
        std::function<void(InputState&)> feed;
        bool held, pressed, released;
        Vec2 delta;
    };
    const Step steps[] = {
        {"idle", {}, false, false, false, {0, 0}},
        {"hover moves the pointer only",
         [](InputState& s) {
             s.touchMove({5, 5});
         },
         false,
         false,
         false,
         {0, 0}},
        {"down: no movement yet",
         [](InputState& s) {
             // The finger goes from x 10 to 12 within the frame it lands, yet the expected delta
             // is zero: movement counts only from the frame after the press.
             s.touchDown({10, 20});
             s.touchMove({12, 20});
         },
         true,
         true,
         false,
         {0, 0}},
        {"drag",
         [](InputState& s) {
             // The delta spans the whole frame, from the last position of the frame before to the
             // last move of this one: (17,25) minus (12,20) is (5,5). The stop at (15,18) does not
             // show.
             s.touchMove({15, 18});
             s.touchMove({17, 25});
         },
         true,
         false,
         false,
         {5, 5}},
        {"resting finger", {}, true, false, false, {0, 0}},
        {"up",
         [](InputState& s) {
             // The move to (30,30) comes before the lift, but a frame that ends without a touch
             // reports no delta.
             s.touchMove({30, 30});
             s.touchUp();
         },
         false,
         false,
         true,
         {0, 0}},
        {"quick tap within one frame",
         [](InputState& s) {
             // Both edges are reported although the touch is already over when the frame ends, so
             // a tap shorter than a frame is not lost.
             s.touchDown({1, 1});
             s.touchUp();
         },
         false,
         true,
         true,
         {0, 0}},
        {"after the tap", {}, false, false, false, {0, 0}},
        {"down again",
         [](InputState& s) {
             s.touchDown({40, 40});
         },
         true,
         true,
         false,
         {0, 0}},
        {"lift and press again in one frame is a fresh touch",
         [](InputState& s) {
             // The finger was at (40,40), but the new touch is not measured against it; otherwise
             // the delta would be (50,50).
             s.touchUp();
             s.touchDown({90, 90});
         },
         true,
         true,
         true,
         {0, 0}},
        {"double down is a move",
         [](InputState& s) {
             // The touch is already held, so no second press is reported and the delta is (95,80)
             // minus (90,90), which is (5,-10).
             s.touchDown({95, 80});
         },
         true,
         false,
         false,
         {5, -10}},
    };
    // One state runs through all the steps, each starting where the one before left it.
    InputState input;
    for (const Step& step : steps) {
        frame(input, step.feed);
        SCOPED_TRACE(step.what);
        EXPECT_EQ(input.pointerHeld(), step.held);
        EXPECT_EQ(input.touchCount(), step.held ? 1 : 0);
        EXPECT_EQ(input.pointerPressed(), step.pressed);
        EXPECT_EQ(input.pointerReleased(), step.released);
        EXPECT_FLOAT_EQ(input.touchDelta().x, step.delta.x);
        EXPECT_FLOAT_EQ(input.touchDelta().y, step.delta.y);
    }
}

TEST(InputState, PositionsFollowTouchAndPointer) {
    InputState input;
    frame(input, [](InputState& s) {
        s.touchDown({10, 20});
        s.touchMove({11, 21});
        s.touchUp();
    });
    frame(input, [](InputState& s) { s.touchMove({50, 60}); });
    // The touch keeps where it was lifted; the pointer keeps hovering on.
    EXPECT_FLOAT_EQ(input.touchPosition().x, 11);
    EXPECT_FLOAT_EQ(input.pointerPosition().x, 50);
    EXPECT_FLOAT_EQ(input.pointerPosition().y, 60);
}

TEST(InputState, KeysAcrossFrames) {
    InputState input;
    frame(input, [](InputState& s) {
        // The second keyDown repeats a held key and must neither fail nor change the result.
        s.keyDown(Key::A);
        s.keyDown(Key::A);
    });
    EXPECT_TRUE(input.keyHeld(Key::A));
    EXPECT_TRUE(input.keyPressed(Key::A));
    EXPECT_FALSE(input.keyHeld(Key::B));

    frame(input);
    EXPECT_TRUE(input.keyHeld(Key::A));
    EXPECT_FALSE(input.keyPressed(Key::A));

    frame(input, [](InputState& s) {
        s.keyUp(Key::A);
        s.keyUp(Key::B);
    });
    EXPECT_FALSE(input.keyHeld(Key::A));
    EXPECT_TRUE(input.keyReleased(Key::A));
    EXPECT_FALSE(input.keyReleased(Key::B)) << "a key that was never down is not released";

    frame(input, [](InputState& s) {
        // Down and up within one frame set both edges while held ends false, and the Jump button
        // bound to this key reports the same.
        s.keyDown(Key::Space);
        s.keyUp(Key::Space);
    });
    EXPECT_TRUE(input.keyPressed(Key::Space));
    EXPECT_TRUE(input.keyReleased(Key::Space));
    EXPECT_FALSE(input.keyHeld(Key::Space));
    EXPECT_TRUE(input.buttonPressed("Jump"));
    EXPECT_TRUE(input.buttonReleased("Jump"));

    frame(input);
    EXPECT_FALSE(input.keyPressed(Key::Space));
    EXPECT_FALSE(input.keyReleased(Key::Space));
}

TEST(InputState, DefaultButtons) {
    InputState input;
    frame(input, [](InputState& s) { s.keyDown(Key::LeftShift); });
    EXPECT_TRUE(input.buttonPressed("Dash"));
    EXPECT_TRUE(input.buttonHeld("Dash"));
    EXPECT_FALSE(input.buttonHeld("Jump"));
    frame(input);
    EXPECT_FALSE(input.buttonPressed("Dash"));
    EXPECT_TRUE(input.buttonHeld("Dash"));
    EXPECT_FALSE(input.hasButton("Fire"));
    EXPECT_FALSE(input.buttonHeld("Fire"));
}

// Holds the keys for n frames and returns the axis value after them.
float holdFor(InputState& input, int frames, std::initializer_list<Key> keys, std::string_view axisName) {
    // Each frame sends keyDown for the wanted keys and keyUp for all the others, so keys left over
    // from an earlier call are released. The loop starts at 1 because value 0 is not a real key.
    for (int i = 0; i < frames; ++i) {
        frame(input, [&](InputState& s) {
            for (std::size_t k = 1; k < keyCount; ++k) {
                Key key = static_cast<Key>(k);
                bool wanted = std::find(keys.begin(), keys.end(), key) != keys.end();
                if (wanted)
                    s.keyDown(key);
                else
                    s.keyUp(key);
            }
        });
    }
    return input.axis(axisName);
}

TEST(InputState, AxesRampSnapAndFallBack) {
    // Default rates are 3 units/s, so 1/60 s frames move an axis by 0.05.
    InputState input;
    // Ten frames of 0.05 give 0.5. Thirty more would reach 2.0 without the clamp.
    EXPECT_NEAR(holdFor(input, 10, {Key::Right}, "Horizontal"), 0.5f, 1e-5f);
    EXPECT_NEAR(holdFor(input, 30, {Key::Right}, "Horizontal"), 1.f, 1e-6f) << "clamped at 1";
    EXPECT_FLOAT_EQ(input.axisUnsmoothed("Horizontal"), 1.f);
    EXPECT_NEAR(holdFor(input, 10, {}, "Horizontal"), 0.5f, 1e-5f) << "gravity";
    // The axis stands at 0.5 when the opposite key goes down. Snap drops it to 0 before the first
    // step, giving -0.05; ramping down from 0.5 would give 0.45.
    EXPECT_NEAR(holdFor(input, 1, {Key::A}, "Horizontal"), -0.05f, 1e-5f) << "snap: restart from 0";
    EXPECT_NEAR(holdFor(input, 40, {}, "Horizontal"), 0.f, 1e-6f) << "gravity stops at 0";
    EXPECT_NEAR(holdFor(input, 4, {Key::D, Key::Left}, "Horizontal"), 0.f, 1e-6f) << "both ways cancel";

    EXPECT_NEAR(holdFor(input, 6, {Key::S}, "Vertical"), -0.3f, 1e-5f);
    EXPECT_NEAR(input.axis("Horizontal"), 0.f, 1e-6f) << "axes are independent";
    // Snap first clears the -0.3 left from S, then two frames of 0.05 give 0.1. Counting Up and W
    // separately would give 0.2.
    EXPECT_NEAR(holdFor(input, 2, {Key::Up, Key::W}, "Vertical"), 0.1f, 1e-5f) << "both keys of a side count once";

    EXPECT_FALSE(input.hasAxis("Sideways"));
    EXPECT_EQ(input.axis("Sideways"), 0.f);
}

TEST(InputState, CustomAxisRatesAndNoSnap) {
    InputState input;
    // At 1.5 units/s a frame moves the axis by 0.025, so 20 frames give 0.5 and one frame the
    // other way gives 0.475. Releasing then falls at 6 units/s, or 0.1 a frame, to 0.375.
    AxisBinding slow{"Turn", Key::Q, Key::E, Key::None, Key::None, 1.5f, 6.f, false};
    AxisBinding raw{"Raw", Key::J, Key::L, Key::None, Key::None, 0.f, 0.f, true};
    // The new bindings replace the defaults instead of adding to them, and the empty button list
    // leaves no Jump.
    input.setBindings({slow, raw}, {});
    EXPECT_FALSE(input.hasAxis("Horizontal"));
    EXPECT_FALSE(input.buttonHeld("Jump"));

    EXPECT_NEAR(holdFor(input, 20, {Key::E}, "Turn"), 0.5f, 1e-5f);
    EXPECT_NEAR(holdFor(input, 1, {Key::Q}, "Turn"), 0.475f, 1e-5f) << "without snap it ramps through";
    EXPECT_NEAR(holdFor(input, 1, {}, "Turn"), 0.375f, 1e-5f) << "gravity 6 units/s";
    EXPECT_FLOAT_EQ(holdFor(input, 1, {Key::J}, "Raw"), -1.f) << "rate 0 jumps at once";
    EXPECT_FLOAT_EQ(holdFor(input, 1, {}, "Raw"), 0.f);
}

}  // namespace
}  // namespace qf
