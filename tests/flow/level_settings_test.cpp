// Level statistics: the win and failure runs and the statistics computed from them.
#include "../support/raise_event.hpp"
#include "flow_fixture.hpp"

#include "flow/level_settings.hpp"

namespace qf::flowtest {
namespace {

// Checks how wins and failures raised as game events move the two run counters, and how those runs
// feed the computed statistics. The fixture loads one object holding a player with three shots and
// the settings that point to it, so the shot count stays fixed while the tests vary the outcomes.
// Tests then raise outcomes in order and read the settings back.
class LevelSettingsTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        library->loadSceneText(R"({"objects": [{"name": "S", "components": [
            {"type": "Player", "fields": {"amountOfShots": 3}},
            {"type": "LevelSettings", "fields": {"player": "/S:Player", "maxHealth": 99, "maxMultiply": 7,
                                                 "useEditorStats": true}}]}]})",
                               "settings.json");
        settings = world->find("/S")->component<LevelSettings>();
    }
    // Each 'w' raises a win and any other character a failure, in string order.
    void outcomes(std::string_view runs) {
        for (char c : runs)
            raiseAsOwner(c == 'w' ? (*world).events<GameManagerEvents>().OnLevelWin
                                  : (*world).events<GameManagerEvents>().OnLevelFail);
    }
    LevelSettings* settings = nullptr;
};

TEST_F(LevelSettingsTest, RunsFollowTheOutcomes) {
    EXPECT_EQ((*world).instance<LevelSettings>(), settings);
    outcomes("wwf");
    EXPECT_EQ(settings->winCounter(), 0);
    EXPECT_EQ(settings->failCounter(), 1);
    // The closing win clears the failure run, and the win run restarts at 1 because the earlier
    // two wins were dropped.
    outcomes("fw");
    EXPECT_EQ(settings->winCounter(), 1);
    EXPECT_EQ(settings->failCounter(), 0);
}

TEST_F(LevelSettingsTest, StatisticsFromShotsAndTheWinRun) {
    // Creation resets the switch, so the scene's true does not hold.
    EXPECT_FALSE(settings->useEditorStats);
    for (auto [wins, health] : {std::pair{"wwww", 15}, {"wwwww", 20}}) {
        // Ends the win run of the previous pass, so the second pass counts five wins rather than
        // nine.
        settings->Fail();
        outcomes(wins);
        settings->SetStats();
        EXPECT_EQ(settings->maxHealth, health) << wins;
        EXPECT_TRUE(settings->maxMultiply == 2 || settings->maxMultiply == 4);
    }

    settings->useEditorStats = true;
    // A value that neither pass above produced, so a recomputation would show.
    settings->maxHealth = 1;
    settings->SetStats();
    EXPECT_EQ(settings->maxHealth, 1);
    // Nothing raises the statistics event, but its subscription is there.
    raiseAsOwner((*world).events<GameManagerEvents>().OnSetLevelStats);
    EXPECT_EQ(settings->maxHealth, 1);
}

}  // namespace
}  // namespace qf::flowtest
