// The pulsing button: per-frame growth between its bounds, the waiting pause at the peak,
// combo mode hiding the element, and the bounds the loader refuses.
#include <gmock/gmock.h>

#include "feedback/btn_pulse.hpp"
#include "feedback_fixture.hpp"
#include "platform/scene/data_value.hpp"

namespace qf::feedbacktest {
namespace {

class PulseTest : public FeedbackTest {
protected:
    // A pulse on an inactive element, so a test can set it up before its first enable.
    BtnPulse& pulse(const std::string& fields = "") {
        load(
            R"([{"name": "Button", "active": false, "scale": [2, 1, 1], "components": [{"type": "BtnPulse", "fields": {)" +
            fields + "}}]}]");
        return get<BtnPulse>("/Button");
    }
    float scaleX() { return at("/Button").localScale().x; }
};

TEST_F(PulseTest, WithTheDefaultsOneGrowFromHalfToTwiceTakes75Frames) {
    BtnPulse& p = pulse(R"("currentRatio": 0.5)");
    at("/Button").setActive(true);
    frames(74);
    EXPECT_NEAR(p.currentRatio, 1.98f, 1e-4f);
    frames(1);
    EXPECT_NEAR(p.currentRatio, 2.0f, 1e-4f);
    EXPECT_NEAR(scaleX(), 2.0f, 1e-4f) << "the base scale is (1, 1, 1), not the element's own";
    // The next frame shrinks; shrinking back to 0.5 takes as long.
    frames(1);
    EXPECT_NEAR(p.currentRatio, 1.98f, 1e-4f);
    frames(74);
    EXPECT_NEAR(p.currentRatio, 0.5f, 1e-4f);
    frames(1);
    EXPECT_NEAR(p.currentRatio, 0.52f, 1e-4f) << "growing again";
}

TEST_F(PulseTest, OtherScaleTakesTheElementsOwnScaleAsBase) {
    BtnPulse& p = pulse(R"("otherScale": true, "currentRatio": 1.5)");
    at("/Button").setActive(true);
    frames(1);
    EXPECT_NEAR(p.currentRatio, 1.52f, 1e-4f);
    EXPECT_NEAR(scaleX(), 2 * 1.52f, 1e-4f);
    EXPECT_NEAR(at("/Button").localScale().y, 1.52f, 1e-4f);
}

TEST_F(PulseTest, ComboGrowsIntoViewPulsesThreeTimesHoldsThePeakThenHides) {
    BtnPulse& p = pulse(R"("wait": true, "combo": true)");
    SceneObject& button = at("/Button");
    button.setActive(true);
    EXPECT_EQ(p.currentRatio, 0);
    // 0 -> 2 takes 100 frames, each shrink to 0.5 and grow back 75 + 75.
    frames(100 + 2 * 150 - 1);
    EXPECT_LT(p.currentRatio, 2.0f - 0.01f);
    frames(1);
    EXPECT_NEAR(p.currentRatio, 2.0f, 1e-4f);
    // Held at the peak for just over 2 s of game time.
    frames(120);
    EXPECT_TRUE(button.activeSelf());
    EXPECT_NEAR(scaleX(), 2.0f, 1e-4f);
    frames(1);
    EXPECT_FALSE(button.activeSelf());

    button.setActive(true);
    EXPECT_EQ(p.currentRatio, 0) << "every activation starts from nothing";
}

TEST_F(PulseTest, WaitingWithoutComboStaysVisibleAndStartsAgain) {
    BtnPulse& p = pulse(R"("wait": true, "waitCounter": 1, "waitSeconds": 0.5, "currentRatio": 1.98)");
    SceneObject& button = at("/Button");
    button.setActive(true);
    frames(1);  // the peak: the first pulse is complete
    frames(29);
    EXPECT_NEAR(p.currentRatio, 2.0f, 1e-4f) << "held through the pause";
    frames(3);  // a pause of 0.5 s is 30 frames, give or take the sum's rounding
    EXPECT_TRUE(button.activeSelf());
    EXPECT_LT(p.currentRatio, 2.0f - 0.01f) << "shrinking again after the pause";
    EXPECT_EQ(p.currentRatio, at("/Button").localScale().x);
}

TEST_F(PulseTest, BoundsThatCannotPulseAreRefused) {
    const struct {
        std::string fields;
        std::string message;
    } cases[] = {
        {R"("approachSpeed": 0)", "fields.approachSpeed: must be more than 0"},
        {R"("growthBound": 0.5, "shrinkBound": 0.5)", "fields.growthBound: must be more than shrinkBound"},
        {R"("growthBound": 1, "shrinkBound": 1.5)", "fields.growthBound: must be more than shrinkBound"},
        {R"("waitCounter": 0)", "fields.waitCounter: must be more than 0"},
        {R"("waitSeconds": -1)", "fields.waitSeconds: must be at least 0"},
    };
    for (const auto& c : cases) {
        try {
            pulse(c.fields);
            ADD_FAILURE() << "accepted: " << c.fields;
        } catch (const DataError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr("test.json")) << c.fields;
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message)) << c.fields;
        }
    }
}

}  // namespace
}  // namespace qf::feedbacktest
