// Floating score texts: what a copy shows, how it grows and fades, and how the pool hands
// copies out.
#include <cmath>
#include <string>

#include "feedback/rising_scores_pool.hpp"
#include "feedback/rising_text.hpp"
#include "feedback_fixture.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/text.hpp"

namespace qf::feedbacktest {
namespace {

class RisingTextsTest : public FeedbackTest {
protected:
    // A template text: rises for riseDuration fixed-step units, fades over `duration`.
    SceneObject& textTemplate(const std::string& name, bool words) {
        SceneObject& root = world.createTemplateRoot(name);
        world.addComponent<Text>(root);
        RisingText& r = world.addComponent<RisingText>(root);
        r.words = words;
        r.duration = 0.1f;
        r.riseDuration = 0.1f;
        r.rise_speed = 100;
        r.scaleSpeed = 3;
        r.MaxFontsize = 40;
        if (words) r.wordsList = {"Great"};
        return root;
    }
    RisingScoresPool& pool(const std::string& name = "Pool") {
        SceneObject& o = world.createObject(name);
        RisingScoresPool& p = world.addComponent<RisingScoresPool>(o);
        p.risingScore = &textTemplate(name + "Score", false);
        p.wordsScore = &textTemplate(name + "Word", true);
        return p;
    }
    // A single live copy, outside any pool.
    RisingText& loose(bool minus, bool words, int points) {
        SceneObject& o = world.createObject("Loose");
        o.setActive(false);
        world.addComponent<Text>(o);
        RisingText& r = world.addComponent<RisingText>(o);
        r.minus = minus;
        r.words = words;
        r.points = points;
        r.duration = 1;
        r.riseDuration = 1;
        o.setActive(true);
        return r;
    }
    static int activeCount(const std::vector<Handle<RisingText>>& list) {
        int n = 0;
        for (const auto& h : list) n += h->object().activeSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(RisingTextsTest, ContentFollowsTheFlags) {
    struct Case {
        bool minus, words;
        int points;
        const char* shown;
    } const cases[] = {
        {false, false, 1, "+1"},
        {false, false, 250, "+250"},
        {true, false, 3, "3"},
        {true, false, -3, "-3"},
        // The bare number wins over the word flag.
        {true, true, 7, "7"},
    };
    for (const Case& c : cases) {
        RisingText& r = loose(c.minus, c.words, c.points);
        EXPECT_EQ(r.text()->text(), c.shown) << c.points;
    }
}

TEST_F(RisingTextsTest, AWordTextWithNoWordsSaysAmazingAndKeepsIt) {
    RisingText& r = loose(false, true, 0);
    EXPECT_EQ(r.text()->text(), "Amazing");
    ASSERT_EQ(r.wordsList.size(), 1u);
    r.object().setActive(false);
    r.object().setActive(true);
    EXPECT_EQ(r.wordsList.size(), 1u) << "the default word is added once";
}

TEST_F(RisingTextsTest, GrowsToItsMaximumRisesThenFadesAndSwitchesOff) {
    RisingText& r = loose(false, false, 1);
    r.scaleSpeed = 3;
    r.MaxFontsize = 40;
    r.rise_speed = 50;
    r.riseDuration = 0.2f;  // ten frames of the 0.02 s fixed step
    r.duration = 0.5f;
    r.object().setActive(false);
    r.object().setActive(true);
    const Vec3 start = r.object().localPosition();

    // ceil(40 / 3) = 14 frames to reach the maximum; it then stays put.
    frames(13);
    EXPECT_FLOAT_EQ(r.text()->fontSize, 39);
    frames(1);
    EXPECT_FLOAT_EQ(r.text()->fontSize, 42);
    frames(1);
    EXPECT_FLOAT_EQ(r.text()->fontSize, 42);

    // Rose for the ten rise frames, by rise_speed x fixed step each, then stood still.
    EXPECT_NEAR(r.object().localPosition().y - start.y, 10 * 50 * 0.02f, 1e-3f);
    EXPECT_LT(r.alpha(), 1);
    EXPECT_NEAR(r.text()->colour.a, r.alpha(), 1e-6f);

    frames(30);  // the fade takes 0.5 s
    EXPECT_FALSE(r.object().activeSelf());
}

TEST_F(RisingTextsTest, AZeroDurationVanishesOnTheFirstFadeFrame) {
    RisingText& r = loose(false, false, 1);
    r.duration = 0;
    r.riseDuration = 0;
    r.object().setActive(false);
    r.object().setActive(true);
    frames(1);
    EXPECT_FALSE(r.object().activeSelf());
}

TEST_F(RisingTextsTest, EveryFifthScoreAlsoShowsAWord) {
    RisingScoresPool& p = pool();
    frames(1);
    ASSERT_EQ(p.scorePool().size(), 100u);
    ASSERT_EQ(p.wordsPool().size(), 100u);
    EXPECT_EQ(activeCount(p.scorePool()), 0) << "copies wait inactive";

    for (int i = 1; i <= 10; ++i) {
        p.Score(1);
        EXPECT_EQ(activeCount(p.scorePool()), i);
        EXPECT_EQ(activeCount(p.wordsPool()), i / 5) << "after call " << i;
    }
    EXPECT_EQ(p.scorePool()[0]->text()->text(), "+1");
    EXPECT_EQ(p.wordsPool()[0]->text()->text(), "Great");

    // A negative score shows no number but still counts towards the words.
    for (int i = 0; i < 5; ++i) p.Score(-1);
    EXPECT_EQ(activeCount(p.scorePool()), 10);
    EXPECT_EQ(activeCount(p.wordsPool()), 3);
    EXPECT_EQ(p.helpCounter(), 15);
}

TEST_F(RisingTextsTest, ThePoolReusesItsOldestCopy) {
    RisingScoresPool& p = pool();
    frames(1);
    for (int i = 0; i < 100; ++i) p.Score(i);
    frames(30);  // every text has risen and faded by now
    ASSERT_EQ(activeCount(p.scorePool()), 0);

    p.Score(7);
    EXPECT_TRUE(p.scorePool()[0]->object().activeSelf()) << "the 101st request takes the first copy again";
    EXPECT_EQ(p.scorePool()[0]->text()->text(), "+7");
    EXPECT_EQ(activeCount(p.scorePool()), 1);
}

TEST_F(RisingTextsTest, ASecondPoolRemovesItselfAndTheFirstServes) {
    RisingScoresPool& first = pool("First");
    Handle<SceneObject> second = &pool("Second").object();
    frames(1);
    EXPECT_FALSE(second.isLive());
    EXPECT_EQ(world.instance<RisingScoresPool>(), &first);
}

}  // namespace
}  // namespace qf::feedbacktest
