// The built game plays the cannon scene headless from recorded input; its dump tells what the
// cannon did, what the border froze, and which page the level ended on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../support/game_replay.hpp"
#include "../support/temp_folder.hpp"
#include "platform/backend/file_storage.hpp"
#include "platform/store/preference_store.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using qf::testing_support::fieldsOf;
using qf::testing_support::objectAt;

class CannonReplay : public ::testing::Test {
protected:
    void SetUp() override { dir = qf::testing_support::uniqueTempFolder("quillfen-cannon"); }
    void TearDown() override { fs::remove_all(dir); }

    // A player at the stored level number `level` (level 2 plays the first scene's first level).
    json replay(const std::string& timeline, int frames, int level = 2, const std::string& scene = "cannon") {
        qf::FileStorage files;
        qf::PreferenceStore progress = qf::PreferenceStore::openFile(files, dir / "prefs.txt");
        progress.deleteAll();
        progress.setInt("level", level);
        EXPECT_TRUE(progress.save());
        qf::testing_support::GameReplay run =
            qf::testing_support::replayGame(dir, scene, "shooting/data/" + timeline, frames);
        EXPECT_EQ(run.status, 0) << timeline;
        return run.dump;
    }
    static float yaw(const json& dump) {
        const float y = (*objectAt(dump, "/Cannon"))["euler"][1].get<float>();
        return y > 180 ? y - 360 : y;
    }
    static int dartsOut(const json& dump) {
        int out = 0;
        for (const json& o : dump["objects"])
            if (o["path"] == "/Cannon Projectiles/Projectile" && o["activeInHierarchy"] == true) ++out;
        return out;
    }
    fs::path dir;
};

TEST_F(CannonReplay, ADragTurnsTheCannonAndSetsItsReachAndAReleaseFiresOneVolley) {
    const json dump = replay("drag_volley.txt", 300);
    ASSERT_FALSE(dump.is_discarded());
    // 80 pixels left turn it by 80 × 0.12 degrees; 10 up reach 10 × 0.035 m farther.
    EXPECT_NEAR(yaw(dump), -9.6f, 1e-3);
    const json cannon = fieldsOf(dump, "/Cannon", "Shooting");
    EXPECT_NEAR(cannon["range"].get<float>(), 14.35f, 1e-4);
    EXPECT_EQ(cannon["volleys"], 1);
    EXPECT_EQ(cannon["fired"], 3);  // the player's amountOfShots
    EXPECT_EQ(dump["haptics"], json::array({"rigid", "rigid", "rigid"}));
    int shotsHeard = 0;
    for (const char* s : {"/Base/Sounds/Shot1", "/Base/Sounds/Shot2", "/Base/Sounds/Shot3"})
        shotsHeard += fieldsOf(dump, s, "AudioSource")["plays"].get<int>();
    EXPECT_EQ(shotsHeard, 3);
    EXPECT_EQ(fieldsOf(dump, "/Border", "Border")["counted"], 3);

    // Every projectile out is frozen upright on layer 0 where it landed, its spin off, one
    // behind the other along the line of fire, the middle one on the marker.
    std::vector<float> reach;
    const json& objects = dump["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const json& o = objects[i];
        if (o["path"] != "/Cannon Projectiles/Projectile" || o["activeInHierarchy"] != true) continue;
        EXPECT_EQ(o["layer"], 0);
        EXPECT_EQ(o["euler"], json::array({0.0, 0.0, 0.0}));
        EXPECT_LT(o["position"][1].get<float>(), 1.0f);
        reach.push_back(std::hypot(o["position"][0].get<float>(), o["position"][2].get<float>()));
        EXPECT_EQ(o["components"][0]["fields"]["isKinematic"], true);
        const json& model = objects[i + 1];
        ASSERT_EQ(model["path"], "/Cannon Projectiles/Projectile/Model");
        EXPECT_EQ(model["components"][0]["enabled"], false);
    }
    ASSERT_EQ(reach.size(), 3u);
    std::sort(reach.begin(), reach.end());
    // Each lands within a projectile's radius of its point on the arc (the border catches it
    // as it reaches the ground).
    EXPECT_NEAR(reach[0], 14.35f - 0.7f, 0.4f);
    EXPECT_NEAR(reach[1], 14.35f, 0.4f);
    EXPECT_NEAR(reach[2], 14.35f + 0.7f, 0.4f);
    // The next turn has been handed out.
    EXPECT_EQ(cannon["shot"], false);
}

TEST_F(CannonReplay, FingersThatDoNotBelongToATurnFireNothing) {
    for (const char* timeline : {"start_finger.txt", "menu_press.txt"}) {
        SCOPED_TRACE(timeline);
        const json dump = replay(timeline, 120);
        ASSERT_FALSE(dump.is_discarded());
        const json cannon = fieldsOf(dump, "/Cannon", "Shooting");
        EXPECT_EQ(cannon["fired"], 0);
        EXPECT_EQ(cannon["volleys"], 0);
        EXPECT_EQ(dump["haptics"].size(), 0u);
    }
}

// Each level played from the level number that brings it up in its scene. Later levels need
// the bars and the popping targets timed, and hitting a bar loses at once.
TEST_F(CannonReplay, RecordedLevelsEndOnTheirPage) {
    const struct {
        const char* scene;
        int stored;  // the level number
        int level;   // the cannon level it plays
        const char* timeline;
        int frames;
        const char* page;
        int turnsUsed;
        int targetsLeft;
        int paid;  // targets knocked out in play; those a lost level's darts take after it pay nothing
    } cases[] = {
        {"cannon", 2, 1, "win.txt", 900, "LevelWin", 2, 0, 3},  // the third volley knocks out the last target
        {"cannon_b", 1, 2, "level2_win.txt", 900, "LevelWin", 2, 0, 3},
        {"cannon", 3, 3, "level3_win.txt", 950, "LevelWin", 2, 0, 3},
        // The second volley's first dart meets the bar; the next one still takes the target.
        {"cannon", 3, 3, "level3_loss.txt", 600, "GameOver", 1, 1, 1},
        {"cannon_b", 2, 4, "level4_win.txt", 1100, "LevelWin", 2, 0, 3},
        {"cannon", 1, 5, "level5_win.txt", 1000, "LevelWin", 2, 0, 3},
        {"cannon_b", 3, 6, "level6_win.txt", 1100, "LevelWin", 2, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeline);
        const json dump = replay(c.timeline, c.frames, c.stored, c.scene);
        ASSERT_FALSE(dump.is_discarded());
        EXPECT_EQ(fieldsOf(dump, "/Base/Game", "GameManager")["page"], std::string(c.page));
        const json goal = fieldsOf(dump, "/CannonLevel" + std::to_string(c.level), "TargetGoal");
        EXPECT_EQ(goal["turnsUsed"], c.turnsUsed);
        EXPECT_EQ(goal["targetsLeft"], c.targetsLeft);
        // Each target knocked out paid its points and coins, and the finish saved the coins and,
        // for a won level, the points as the best.
        EXPECT_EQ(goal["points"], 100 * c.paid);
        EXPECT_EQ(dump["store"]["coins"], 5 * c.paid);
        EXPECT_EQ(dump["store"]["highscore"], std::string(c.page) == "LevelWin" ? 100 * c.paid : 0);
    }
}

// A hit answers at once: the burst where the target stood, a chime with its haptic, the
// points on the field and the coins on the counter.
TEST_F(CannonReplay, AKnockedOutTargetBurstsChimesAndPays) {
    const json dump = replay("loss_retry.txt", 190);
    ASSERT_FALSE(dump.is_discarded());
    const json goal = fieldsOf(dump, "/CannonLevel1", "TargetGoal");
    EXPECT_EQ(goal["hits"], 1);
    EXPECT_EQ(goal["points"], 100);
    EXPECT_EQ(fieldsOf(dump, "/CannonLevel1/Hud/Points/Count", "Text")["text"], "100");
    EXPECT_EQ(fieldsOf(dump, "/Base/Canvas/MenuUI/CoinCounter/CoinsText", "Text")["text"], "5");
    EXPECT_EQ(fieldsOf(dump, "/Base/Sounds/Multiply1", "AudioSource")["plays"], 1);
    EXPECT_NE(std::find(dump["haptics"].begin(), dump["haptics"].end(), "success"), dump["haptics"].end());
    int bursting = 0;
    for (const json& o : dump["objects"])
        if (o["path"] == "/CannonLevel1/HitBurst" && o["activeInHierarchy"] == true &&
            o["components"][0]["fields"]["playing"] == true) {
            ++bursting;
            EXPECT_GT(o["components"][0]["fields"]["particleCount"].get<int>(), 0);
            EXPECT_NEAR(o["position"][2].get<float>(), 14.0f, 0.1f) << "where the middle target stood";
        }
    EXPECT_EQ(bursting, 1);
}

// The counts at the foot of the screen and the hint on the lawn belong to play: on the menu, the
// failure page, the menu after Retry and the win page they would stand behind the page.
TEST_F(CannonReplay, TheCountsAndTheHintShowOnlyWhilePlaying) {
    const struct {
        const char* timeline;
        int frames;
        const char* page;
        const char* volleysLeft;  // as the count reads; empty while hidden
    } cases[] = {
        {"loss_retry.txt", 3, "MainMenu", ""},    {"loss_retry.txt", 30, "Play", "4"},
        {"loss_retry.txt", 320, "Play", "3"},  // the first volley counted
        {"loss_retry.txt", 1080, "GameOver", ""}, {"loss_retry.txt", 1200, "MainMenu", ""},
        {"win.txt", 900, "LevelWin", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.timeline) + " at frame " + std::to_string(c.frames));
        const json dump = replay(c.timeline, c.frames);
        ASSERT_FALSE(dump.is_discarded());
        EXPECT_EQ(fieldsOf(dump, "/Base/Game", "GameManager")["page"], c.page);
        const bool playing = *c.volleysLeft != 0;
        for (const char* path : {"/CannonLevel1/Hud", "/CannonLevel1/Hint"}) {
            EXPECT_EQ((*objectAt(dump, path))["activeInHierarchy"], playing) << path;
        }
        if (playing) {
            EXPECT_EQ(fieldsOf(dump, "/CannonLevel1/Hud/Volleys/Count", "Text")["text"], c.volleysLeft);
        }
    }
}

// Retry after a loss starts as the first attempt did: every target up, no dart out, the aim
// back, no points; the coins the lost attempt earned stay saved (a best is a won level's).
TEST_F(CannonReplay, RetryAfterALossStartsClean) {
    const json dump = replay("loss_retry.txt", 1200);
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(fieldsOf(dump, "/Base/Game", "GameManager")["page"], "MainMenu");
    const json goal = fieldsOf(dump, "/CannonLevel1", "TargetGoal");
    EXPECT_EQ(goal["targetsLeft"], 3);
    EXPECT_EQ(goal["turnsUsed"], 0);
    EXPECT_EQ(goal["points"], 0);
    EXPECT_EQ(dartsOut(dump), 0);
    const json cannon = fieldsOf(dump, "/Cannon", "Shooting");
    EXPECT_EQ(cannon["fired"], 12) << "four volleys were played";
    EXPECT_EQ(cannon["shot"], false);
    EXPECT_NEAR(yaw(dump), 0.0f, 1e-3);
    EXPECT_NEAR(cannon["range"].get<float>(), 14.0f, 1e-4);
    EXPECT_EQ(fieldsOf(dump, "/Border", "Border")["turnOpen"], false);
    EXPECT_EQ(dump["store"]["coins"], 5);
    EXPECT_EQ(dump["store"]["highscore"], 0);
}

// Two volleys on one line: the second flies through the frozen darts of the first, every dart
// is counted and each turn ends as its last dart lands, not on the late-volley wait.
TEST_F(CannonReplay, TwoVolleysOnOneLineCountEveryDart) {
    const json dump = replay("two_volleys.txt", 525);
    ASSERT_FALSE(dump.is_discarded());
    const json border = fieldsOf(dump, "/Border", "Border");
    EXPECT_EQ(border["counted"], 6);
    EXPECT_EQ(border["lost"], 0);
    EXPECT_EQ(fieldsOf(dump, "/CannonLevel1", "TargetGoal")["turnsUsed"], 2);
    // The last shot left at about frame 355: the wait would end the turn at 535, the next
    // turn a half second later.
    EXPECT_EQ(fieldsOf(dump, "/Cannon", "Shooting")["shot"], false) << "the next turn is the player's";
}

// Continue after a won cannon level follows the project's rotation, not the next build index.
TEST_F(CannonReplay, ContinueAfterAWinOpensTheNextSceneOfTheRotation) {
    const json dump = replay("win_continue.txt", 1020);
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["scene"], "hoops_b");
    EXPECT_EQ(fieldsOf(dump, "/Base/Game", "GameManager")["page"], "MainMenu");
    EXPECT_EQ(dump["store"]["level"], 3);
}

}  // namespace
