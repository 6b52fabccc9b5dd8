// The built game plays the cannon scene headless from recorded input; its dump tells what the
// cannon did, what the border froze, and which page the level ended on.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "../support/temp_folder.hpp"
#include "../support/game_replay.hpp"
#include "platform/backend/file_storage.hpp"
#include "platform/store/preference_store.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using qf::testing_support::fieldsOf;
using qf::testing_support::objectAt;

class CannonReplay : public ::testing::Test {
protected:
    void SetUp() override {
        dir = qf::testing_support::uniqueTempFolder("quillfen-cannon");
    }
    void TearDown() override { fs::remove_all(dir); }

    // A fresh player each run: the first level of the cannon scene.
    json replay(const std::string& timeline, int frames) {
        fs::remove(dir / "prefs.txt");
        qf::testing_support::GameReplay run = qf::testing_support::replayGame(dir, "cannon", "shooting/data/" + timeline, frames);
        EXPECT_EQ(run.status, 0) << timeline;
        return run.dump;
    }
    static float yaw(const json& dump) {
        const float y = (*objectAt(dump, "/Cannon"))["euler"][1].get<float>();
        return y > 180 ? y - 360 : y;
    }
    fs::path dir;
};

TEST_F(CannonReplay, ADragTurnsTheCannonAndAReleaseFiresOneVolley) {
    const json dump = replay("drag_volley.txt", 300);
    ASSERT_FALSE(dump.is_discarded());
    // 40 pixels left and 10 up: (-40 + 10) × 0.12 degrees.
    EXPECT_NEAR(yaw(dump), -3.6f, 1e-3);
    const json cannon = fieldsOf(dump, "/Cannon", "Shooting");
    EXPECT_EQ(cannon["volleys"], 1);
    EXPECT_EQ(cannon["fired"], 3);  // the player's amountOfShots
    EXPECT_EQ(dump["haptics"], json::array({"rigid", "rigid", "rigid"}));
    int shotsHeard = 0;
    for (const char* s : {"/Base/Sounds/Shot1", "/Base/Sounds/Shot2", "/Base/Sounds/Shot3"}) shotsHeard += fieldsOf(dump, s, "AudioSource")["plays"].get<int>();
    EXPECT_EQ(shotsHeard, 3);
    EXPECT_EQ(fieldsOf(dump, "/Border", "Border")["counted"], 3);

    // Every projectile out is frozen upright on layer 0 where it landed, its spin off.
    int frozen = 0;
    const json& objects = dump["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const json& o = objects[i];
        if (o["path"] != "/Cannon Projectiles/Projectile" || o["activeInHierarchy"] != true) continue;
        ++frozen;
        EXPECT_EQ(o["layer"], 0);
        EXPECT_EQ(o["euler"], json::array({0.0, 0.0, 0.0}));
        EXPECT_LT(o["position"][1].get<float>(), 1.0f);
        EXPECT_GT(o["position"][2].get<float>(), 10.0f);
        EXPECT_EQ(o["components"][0]["fields"]["isKinematic"], true);
        const json& model = objects[i + 1];
        ASSERT_EQ(model["path"], "/Cannon Projectiles/Projectile/Model");
        EXPECT_EQ(model["euler"], json::array({0.0, 0.0, 0.0}));
        EXPECT_EQ(model["components"][0]["enabled"], false);
    }
    EXPECT_EQ(frozen, 3);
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

// Each level started from a stored progress. The bars of the later ones make the timing of each
// volley matter, and hitting one loses the level at once.
TEST_F(CannonReplay, RecordedLevelsEndOnTheirPage) {
    const struct {
        int level;
        const char* timeline;
        int frames;
        const char* page;
        int turnsUsed;
        int targetsLeft;
        int fired;
    } cases[] = {
        {1, "win.txt", 900, "LevelWin", 2, 0, 9},    // the third volley knocks out the last target
        {1, "loss.txt", 1000, "GameOver", 3, 3, 9},  // three volleys between the targets
        {2, "level2_win.txt", 1000, "LevelWin", 2, 0, 9},
        {2, "level2_loss.txt", 300, "GameOver", 0, 2, 3},  // the middle target falls, then the bar is hit
        {3, "level3_win.txt", 1130, "LevelWin", 2, 0, 9},
        {3, "level3_loss.txt", 300, "GameOver", 0, 2, 3},
        // The last volley meets a bar before it knocks out the last target: the bar's loss
        // stands, though projectiles still in the air clear the field after it.
        {2, "level2_late_loss.txt", 1160, "GameOver", 2, 0, 9},
        {3, "level3_late_loss.txt", 1190, "GameOver", 2, 0, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeline);
        qf::FileStorage files;
        qf::PreferenceStore progress = qf::PreferenceStore::openFile(files, dir / "prefs.txt");
        progress.deleteAll();
        progress.setInt("level", c.level);
        ASSERT_TRUE(progress.save());
        const qf::testing_support::GameReplay run =
            qf::testing_support::replayGame(dir, "cannon", "shooting/data/" + std::string(c.timeline), c.frames);
        ASSERT_EQ(run.status, 0);
        ASSERT_FALSE(run.dump.is_discarded());
        EXPECT_EQ(fieldsOf(run.dump, "/Base/Game", "GameManager")["page"], std::string(c.page));
        const json goal = fieldsOf(run.dump, "/CannonLevel" + std::to_string(c.level), "TargetGoal");
        EXPECT_EQ(goal["turnsUsed"], c.turnsUsed);
        EXPECT_EQ(goal["targetsLeft"], c.targetsLeft);
        EXPECT_EQ(fieldsOf(run.dump, "/Cannon", "Shooting")["fired"], c.fired);
    }
}

// Continue after a won cannon level follows the project's rotation, not the next build index.
TEST_F(CannonReplay, ContinueAfterAWinOpensTheNextSceneOfTheRotation) {
    const json dump = replay("win_continue.txt", 1020);
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["scene"], "hoops_b");
    EXPECT_EQ(fieldsOf(dump, "/Base/Game", "GameManager")["page"], "MainMenu");
    EXPECT_EQ(dump["store"]["level"], 2);
}

// A volley aimed where the last one froze bounces off it, and some of its projectiles never
// reach the border: the turn still ends, a few seconds after the last shot.
TEST_F(CannonReplay, AVolleyThatNeverFullyArrivesStillEndsItsTurn) {
    const json dump = replay("same_aim.txt", 700);
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(fieldsOf(dump, "/Cannon", "Shooting")["fired"], 6);
    EXPECT_LT(fieldsOf(dump, "/Border", "Border")["counted"].get<int>(), 6) << "the case needs a volley that falls short";
    EXPECT_EQ(fieldsOf(dump, "/Border", "Border")["turnOpen"], false);
    EXPECT_EQ(fieldsOf(dump, "/CannonLevel1", "TargetGoal")["turnsUsed"], 2);
    EXPECT_EQ(fieldsOf(dump, "/Cannon", "Shooting")["shot"], false) << "the next turn is the player's";
}

}  // namespace
