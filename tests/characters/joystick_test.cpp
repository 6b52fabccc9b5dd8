// The floating joystick in a canvas: shown under the finger, input from the drag, hidden with
// zero input on release and at a level end, and a stick outside any canvas that does no harm.
#include "characters/floating_joystick.hpp"
#include "characters_fixture.hpp"
#include "platform/kits/log.hpp"
#include "platform/ui/rect_area.hpp"

namespace qf::chartest {
namespace {

// A 1080x1920 overlay (one unit a pixel); the touch area is the lower half, the ring 300 wide.
constexpr std::string_view kStick = R"(
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Stick", "components": [
      {"type": "RectArea", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0.5], "sizeDelta": [0, 0]}},
      {"type": "Image", "fields": {"colour": [1, 1, 1, 0], "receivesPointer": true}},
      {"type": "FloatingJoystick", "fields": {"background": "/Canvas/Stick/Ring:RectArea",
                                              "handle": "/Canvas/Stick/Ring/Knob:RectArea", "handleRange": -1}}],
     "children": [{"name": "Ring", "components": [
        {"type": "RectArea", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [300, 300]}}],
       "children": [{"name": "Knob", "components": [{"type": "RectArea", "fields": {"sizeDelta": [100, 100]}}]}]}]}]})";

// These tests run the stick inside the loaded kStick scene. play passes one frame before it starts
// the game, then frame feeds touch events between the input's beginFrame and endFeed and runs the
// world, so what a test reads afterwards is the stick's answer to that frame. The three accessors
// look their component up by path on each call, so load has to come first.
class JoystickTest : public CharactersTest {
protected:
    FloatingJoystick& stick() { return get<FloatingJoystick>("/Canvas/Stick"); }
    RectArea& ring() { return get<RectArea>("/Canvas/Stick/Ring"); }
    RectArea& knob() { return get<RectArea>("/Canvas/Stick/Ring/Knob"); }
};

TEST_F(JoystickTest, ShownUnderTheFingerFollowsTheDragAndHidesOnRelease) {
    load(kStick);
    play();
    EXPECT_FALSE(at("/Canvas/Stick/Ring").activeSelf()) << "hidden until touched";
    EXPECT_EQ(stick().handleRange, 1) << "a negative range is taken as its size";

    // One canvas unit is one pixel here, so the ring's screen centre can be compared with the
    // touch position directly. The ring moves to the finger, so a press alone has no offset and
    // gives no input.
    frame([](InputState& in) { in.touchDown({300, 400}); });
    ASSERT_TRUE(at("/Canvas/Stick/Ring").activeSelf());
    EXPECT_NEAR(ring().screenCentre().x, 300, 0.01);
    EXPECT_NEAR(ring().screenCentre().y, 400, 0.01);
    EXPECT_NEAR(length(stick().Direction()), 0, 1e-5);

    // Half a radius to the right, then far beyond the ring up and left.
    frame([](InputState& in) { in.touchMove({375, 400}); });
    // The ring is 300 wide, so its radius is 150: (375 - 300) / 150 = 0.5, and the knob sits at
    // 0.5 * 150 = 75.
    EXPECT_NEAR(stick().Horizontal(), 0.5f, 1e-4);
    EXPECT_NEAR(stick().Vertical(), 0, 1e-4);
    EXPECT_NEAR(knob().anchoredPosition().x, 75, 0.01);
    // The offset from the press is (-300, 400), 500 long and over three radii, so the input is cut
    // to length 1 and the knob to 150.
    frame([](InputState& in) { in.touchMove({0, 800}); });
    EXPECT_NEAR(length(stick().Direction()), 1, 1e-4);
    EXPECT_NEAR(length(knob().anchoredPosition()), 150, 0.05) << "the knob stops on the ring";

    frame([](InputState& in) { in.touchUp(); });
    EXPECT_FALSE(at("/Canvas/Stick/Ring").activeSelf());
    EXPECT_EQ(stick().Direction(), (Vec2{0, 0}));
    EXPECT_EQ(knob().anchoredPosition(), (Vec2{0, 0}));
}

TEST_F(JoystickTest, ALevelEndLetsGoEvenWhileTheFingerStaysDown) {
    load(kStick);
    play();
    // No touch has happened yet, so the level end has nothing to let go of and must not bring the
    // ring up.
    world.instance<GameManager>()->LevelFinish(false);
    EXPECT_FALSE(at("/Canvas/Stick/Ring").activeSelf()) << "untouched: stays hidden";

    world.instance<GameManager>()->PlayAgain();
    world.instance<GameManager>()->StartGame();
    frame([](InputState& in) { in.touchDown({300, 400}); });
    frame([](InputState& in) { in.touchMove({400, 400}); });
    // The drag gives 100 / 150 = 0.67, which shows the stick was really steering before the end
    // sets it to zero.
    ASSERT_GT(stick().Horizontal(), 0.5f);
    world.instance<GameManager>()->LevelFinish(true);
    EXPECT_FALSE(at("/Canvas/Stick/Ring").activeSelf());
    EXPECT_EQ(stick().Direction(), (Vec2{0, 0}));
    // No touchUp was fed, so the finger still counts as down. Measured from the press, this move
    // would give full deflection.
    frame([](InputState& in) { in.touchMove({450, 500}); });
    EXPECT_EQ(stick().Direction(), (Vec2{0, 0})) << "the held finger does not steer after the end";
}

TEST_F(JoystickTest, AStickOutsideACanvasOrWithNoRingSizeGivesNoInput) {
    // The capture has to exist before the load, so that an error logged there or in the first
    // frame is counted.
    LogCapture log;
    load(R"({"name": "Stick", "components": [{"type": "RectArea"},
              {"type": "FloatingJoystick", "fields": {"background": "/Stick/Ring:RectArea", "handle": "/Stick/Ring/Knob:RectArea"}}],
             "children": [{"name": "Ring", "components": [{"type": "RectArea"}],
                           "children": [{"name": "Knob", "components": [{"type": "RectArea"}]}]}]})");
    frames(1);
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
    FloatingJoystick& s = get<FloatingJoystick>("/Stick");
    // The handlers are called directly here, without going through the input feed.
    s.pointerDown({{500, 500}});
    s.drag({{600, 500}});
    EXPECT_EQ(s.Direction(), (Vec2{0, 0}));
    s.LevelEnd();
    EXPECT_FALSE(at("/Stick/Ring").activeSelf());
}

TEST_F(JoystickTest, ARingOfNoSizeIsSkippedRatherThanDividedBy) {
    std::string flat(kStick);
    // The text replaced is 10 characters long and occurs once, as the ring's size; the knob's is
    // [100, 100].
    flat.replace(flat.find("[300, 300]"), 10, "[0, 0]");
    load(flat);
    play();
    frame([](InputState& in) { in.touchDown({300, 400}); });
    frame([](InputState& in) { in.touchMove({375, 400}); });
    // The same drag gives 0.5 with the 300 ring. With a radius of 0 a division would give infinity
    // or NaN, and neither equals zero.
    EXPECT_EQ(stick().Direction(), (Vec2{0, 0}));
}

TEST_F(JoystickTest, TheRingAndKnobMustBeSet) {
    std::string missing(kStick);
    const std::string ring = R"("background": "/Canvas/Stick/Ring:RectArea")";
    // Only the background is cleared; the handle stays set, so the refusal can be pinned to this
    // one field.
    missing.replace(missing.find(ring), ring.size(), R"("background": null)");
    EXPECT_NE(refusal(missing).find("fields.background: must be set"), std::string::npos) << refusal(missing);
}

}  // namespace
}  // namespace qf::chartest
