// The interface fades, the shine's sweep and the camera shake, frame by frame at 60 a second.
#include <gmock/gmock.h>

#include "../support/raise_event.hpp"
#include "feedback/camera_shake.hpp"
#include "feedback/fade.hpp"
#include "feedback/shine_image.hpp"
#include "feedback_fixture.hpp"
#include "flow/game_manager.hpp"
#include "platform/scene/data_value.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace qf::feedbacktest {
namespace {

// --- Fade ----------------------------------------------------------------------------------

class FadeTest : public FeedbackTest {
protected:
    // A title image with two texts, inactive until a test shows it.
    void loadTitle(bool withImage = true, const std::string& fields = "") {
        // Image and texts start opaque in red, green and blue, so a test can tell a colour the
        // fade has written from one it left alone. Without the image only the texts are there to
        // fade.
        const std::string image = withImage ? R"({"type": "Image", "fields": {"colour": [1, 0, 0, 1]}},)" : "";
        // Extra fields follow textToFade inside the same object, so they have to start with a
        // comma.
        load(R"([{"name": "Title", "active": false, "components": [)" + image +
             R"({"type": "Fade", "fields": {"textToFade": ["/Title/A", "/Title/B"])" + fields + R"(}}],
                 "children": [{"name": "A", "components": [{"type": "Text", "fields": {"colour": [0, 1, 0, 1]}}]},
                              {"name": "B", "components": [{"type": "Text", "fields": {"colour": [0, 0, 1, 1]}}]}]}])");
    }
    Fade& fade() { return get<Fade>("/Title"); }
    Color imageColour() { return get<InterfaceImage>("/Title").colour; }
    Color textColour(const char* path) { return get<Text>(path).colour; }
    // Every colour the fade owns, when they all agree; otherwise a marker that fails the test.
    float opacity() {
        // The markers -100 (a text differs from the image) and -200 (the colour is not white) lie
        // outside 0 to 1, so they cannot pass for an opacity.
        const Color c = imageColour();
        for (const char* p : {"/Title/A", "/Title/B"})
            if (!(textColour(p) == c)) return -100;
        if (c.r != 1 || c.g != 1 || c.b != 1) return -200;
        return c.a;
    }
};

TEST_F(FadeTest, ShowingItMakesAllTransparentAndAFadeInEndsOpaqueAfterAboutHalfASecond) {
    loadTitle();
    at("/Title").setActive(true);
    // No frame has run yet: enabling the object has already turned the red, green and blue to
    // white with alpha 0.
    EXPECT_EQ(opacity(), 0);
    fade().startRoutine(fade().FadeCoro(true));
    EXPECT_EQ(opacity(), 0);
    // At the default speed of 2 the opacity gains 1/30 a frame, so 29 frames give about 0.967. The
    // thirtieth brings it to about 1, where rounding decides the side, and one frame more is past
    // it either way.
    frames(29);
    EXPECT_NEAR(opacity(), 29 * 2 / 60.0f, 1e-4f);
    frames(2);
    EXPECT_EQ(opacity(), 1) << "the last write is exactly 1";
    frames(5);
    EXPECT_EQ(opacity(), 1);
    EXPECT_TRUE(at("/Title").activeSelf());
}

TEST_F(FadeTest, AFadeOutEndsTransparentWithTheObjectHiddenAndItsNextShowingStartsTransparent) {
    loadTitle(true, R"(, "speed": 4)");
    at("/Title").setActive(true);
    fade().startRoutine(fade().FadeCoro(false));
    // Starting the routine runs its first step at once, so the title jumps from transparent to
    // opaque before a frame has passed.
    EXPECT_EQ(opacity(), 1);
    // At speed 4, 15 frames take off 15 * 4 / 60 = 1, so the fade has just about run out but the
    // object is still active. Hiding it comes within the next two frames.
    frames(15);
    EXPECT_TRUE(at("/Title").activeSelf());
    frames(2);
    EXPECT_FALSE(at("/Title").activeSelf());
    EXPECT_EQ(opacity(), 0);

    // This call makes the image opaque white again while the object is hidden. The next showing
    // therefore has to clear it, or the title would flash up at full strength.
    fade().DisableCoro();
    EXPECT_EQ(imageColour(), Color::white());
    EXPECT_EQ(textColour("/Title/A").a, 0) << "the texts are left as they are";
    at("/Title").setActive(true);
    EXPECT_EQ(opacity(), 0);
}

// The texts keep their own colours at full alpha: a Fade on an object without an Image does
// nothing when it is enabled.
TEST_F(FadeTest, WithoutAnImageShowingItLeavesTheTextsAlone) {
    loadTitle(false);
    at("/Title").setActive(true);
    EXPECT_EQ(textColour("/Title/A"), (Color{0, 1, 0, 1}));
    EXPECT_EQ(textColour("/Title/B"), (Color{0, 0, 1, 1}));
}

TEST_F(FadeTest, ASpeedThatNeverEndsAndATextThatIsNotThereAreRefused) {
    const struct {
        std::string json;
        std::string message;
    } cases[] = {
        {R"([{"name": "T", "components": [{"type": "Image"}, {"type": "Fade", "fields": {"speed": 0}}]}])",
         "fields.speed: must be more than 0"},
        {R"([{"name": "T", "components": [{"type": "Image"}, {"type": "Fade", "fields": {"textToFade": [null]}}]}])",
         "fields.textToFade[0]: must be set"},
    };
    for (const auto& c : cases) {
        try {
            load(c.json);
            // Reached only when load did not throw; without it, data that was wrongly accepted
            // would pass the test unnoticed.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const DataError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message));
        }
    }
}

// --- ShineImage ------------------------------------------------------------------------------

class ShineTest : public FeedbackTest {
protected:
    // The anchoredPosition of (5, 5) differs from the startPos values used below, so a test can
    // see that the shine places itself. The GameManager is there for its gameOver flag, which
    // stopOnGameOver depends on.
    SceneObject& shine(const std::string& fields) {
        load(R"([{"name": "Game", "components": [{"type": "GameManager"}]},
                 {"name": "Button", "components": [{"type": "RectArea", "fields": {"sizeDelta": [400, 100]}}],
                  "children": [{"name": "Shine", "components": [
                    {"type": "RectArea", "fields": {"anchoredPosition": [5, 5], "sizeDelta": [60, 200]}},
                    {"type": "ShineImage", "fields": {)" +
             fields + "}}]}]}]");
        return at("/Button/Shine");
    }
    GameManager& game() { return get<GameManager>("/Game"); }
};

TEST_F(ShineTest, ASweepCrossesItsMirrorPointAfterASecondAndStartsOverBeforeTheNextStep) {
    SceneObject& s = shine(R"("startPos": [-400, 0], "moveSpeed": 800)");
    EXPECT_EQ(s.localPosition(), (Vec3{-400, 0, 0})) << "placed at the start when created";
    frames(1);
    game().gameOver = false;
    int frame = 1;
    // From -400 to 400 at 800 a second takes 60 frames, and one more carries x past 400. The limit
    // of 100 makes a sweep that stands still fail instead of looping forever.
    while (s.localPosition().x <= 400 && frame < 100) {
        frames(1);
        ++frame;
    }
    EXPECT_NEAR(frame, 61, 1);
    // The shine is past its mirror point now. The next frame puts it back at the start and moves
    // it in the same frame, by 800 / 60 = 13.3, so it reads -386.7 and not -400.
    s.setLocalPosition({s.localPosition().x, 0, 7});
    frames(1);
    EXPECT_NEAR(s.localPosition().x, -400 + 800 / 60.0f, 1e-3f);
    EXPECT_EQ(s.localPosition().z, 0) << "the reset writes z = 0";
}

// With a start at y 30 the mirror point is -30, which the shine has already passed. Each frame
// therefore resets it to 30 and adds 60 / 60 = 1, leaving 31 after ten frames instead of 40.
TEST_F(ShineTest, AStartOnThePositiveSideIsResetEveryFrame) {
    SceneObject& s = shine(R"("startPos": [0, 30], "moveSpeed": 60, "moveUp": true)");
    frames(10);
    EXPECT_NEAR(s.localPosition().y, 31, 1e-4f);
    EXPECT_EQ(s.localPosition().x, 0);
}

TEST_F(ShineTest, ItParksAtTheStartWhileTheLevelIsOverAndSweepsFromThereInPlay) {
    SceneObject& s = shine(R"("startPos": [-400, 0], "moveSpeed": 600, "stopOnGameOver": true)");
    frames(10);
    ASSERT_TRUE(game().gameOver) << "the main menu";
    EXPECT_EQ(s.localPosition(), (Vec3{-400, 0, 0}));
    game().gameOver = false;
    // Six frames at 600 / 60 = 10 units each lead from -400 to -340. The time spent parked adds
    // nothing to the sweep.
    frames(6);
    EXPECT_NEAR(s.localPosition().x, -340, 1e-3f);
    game().gameOver = true;
    frames(1);
    EXPECT_EQ(s.localPosition(), (Vec3{-400, 0, 0}));
}

// --- CameraShake -----------------------------------------------------------------------------

class ShakeTest : public FeedbackTest {
protected:
    // The rig stands at x 10, so the camera's local place (1, 2, 3) differs from its world place
    // (11, 2, 3), and mixing up the two would show.
    CameraShake& camera(const std::string& fields = "") {
        load(R"([{"name": "Rig", "position": [10, 0, 0], "children": [{"name": "Cam", "position": [1, 2, 3],
                 "components": [{"type": "CameraShake", "fields": {)" +
             fields + "}}]}]}]");
        return get<CameraShake>("/Rig/Cam");
    }
    Vec3 local() { return at("/Rig/Cam").localPosition(); }
};

TEST_F(ShakeTest, AWinJittersWithinTheAmountForAQuarterSecondThenRestsExactlyWhereItStood) {
    // Frames of shaking at 60 a second: the quarter second's last frame leaves a sliver above 0.
    const struct {
        // The remaining time falls by decreaseFactor / 60 a frame. With 2 that is 0.25 / (2 / 60)
        // = 7.5, so the eighth frame is the last to shake.
        float decreaseFactor;
        int shakenFrames;
    } cases[] = {{1, 16}, {2, 8}};
    for (const auto& c : cases) {
        CameraShake& shake = camera(R"("decreaseFactor": )" + std::to_string(c.decreaseFactor));
        frames(1);
        const Vec3 rest{1, 2, 3};
        raiseAsOwner(world.events<GameManagerEvents>().OnLevelWin);
        EXPECT_EQ(shake.shakeDuration, 0.25f);
        int moved = 0;
        for (int i = 0; i < c.shakenFrames; ++i) {
            frames(1);
            // 0.005 is the reach of the default shakeAmount; the small extra allows for rounding.
            EXPECT_LE(distance(local(), rest), 0.005f + 1e-6f) << "frame " << i;
            moved += local() == rest ? 0 : 1;
            // The time left has to stay above 0 up to the last shaken frame and be used up on
            // exactly that one.
            EXPECT_EQ(shake.shakeDuration > 0, i + 1 < c.shakenFrames) << "frame " << i;
        }
        // One frame may happen to land exactly on the resting place.
        EXPECT_GE(moved, c.shakenFrames - 1);
        // The return comes in the frame after the last jitter, and as an exact copy of the stored
        // place, so repeated shakes add no drift of their own.
        frames(1);
        EXPECT_EQ(local(), rest);
        EXPECT_EQ(shake.shakeDuration, 0);
        // At rest the camera is left to whoever moves it.
        at("/Rig/Cam").setLocalPosition({4, 5, 6});
        frames(3);
        EXPECT_EQ(local(), (Vec3{4, 5, 6}));
        // The old rig has to be gone before the next round loads another under the same path.
        world.destroy(at("/Rig"));
        frames(1);
    }
}

// The win takes the camera's place at that moment as its resting place. Coming in mid-shake, it
// makes the jittered place the new one, so the camera does not return to (1, 2, 3).
TEST_F(ShakeTest, ASecondWinRestartsAroundTheJitteredPlace) {
    CameraShake& shake = camera();
    raiseAsOwner(world.events<GameManagerEvents>().OnLevelWin);
    frames(5);
    const Vec3 jittered = local();
    raiseAsOwner(world.events<GameManagerEvents>().OnLevelWin);
    EXPECT_EQ(shake.shakeDuration, 0.25f);
    // 16 frames of shaking and one for the return.
    frames(17);
    EXPECT_EQ(local(), jittered);
}

TEST_F(ShakeTest, AShakeSetByTheSceneRunsAroundThePlaceAtEnableAndAnotherTransformCanShake) {
    camera(R"("shakeDuration": 0.1, "shakeAmount": 0.5, "camTransform": "/Rig")");
    frames(1);
    EXPECT_EQ(local(), (Vec3{1, 2, 3})) << "its own object stays";
    EXPECT_LE(distance(at("/Rig").localPosition(), Vec3{10, 0, 0}), 0.5f + 1e-6f);
    // 0.1 s are about six frames, so the eleven run so far cover the shake and the return, without
    // a win having been raised.
    frames(10);
    EXPECT_EQ(at("/Rig").localPosition(), (Vec3{10, 0, 0}));
}

}  // namespace
}  // namespace qf::feedbacktest
