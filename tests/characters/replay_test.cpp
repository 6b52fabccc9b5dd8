// The built game plays the character scenes headless from recorded input; the dump shows
// where the characters, the stick, the ragdoll and the snake's parts ended up.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "../support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class CharacterReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = qf::testing_support::uniqueTempFolder("quillfen-chars");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs a scene at 1080x1920 (one canvas unit a pixel) with a timeline; the dump after `frames`.
    // With keepPrefs the preference file of the previous replay is played on (a later level).
    json replay(const std::string& scene, const std::string& timeline, int frames, bool keepPrefs = false) {
        const std::string command = std::string("SDL_AUDIODRIVER=dummy ") + QF_GAME_BINARY + " --headless --screen 1080x1920 --scene " +
                                    scene + " --data " + QF_SOURCE_DIR + " --input " + QF_SOURCE_DIR + "/tests/characters/data/" +
                                    timeline + " --frames " + std::to_string(frames) + " --dump - --prefs " +
                                    (dir / "prefs.txt").string() + " --analytics " + (dir / "analytics.jsonl").string() + " 2>" +
                                    (dir / "stderr.txt").string();
        if (!keepPrefs) fs::remove(dir / "prefs.txt");
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[65536];
            for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
            EXPECT_EQ(pclose(pipe), 0) << command;
        }
        json dump = json::parse(out, nullptr, false);
        EXPECT_FALSE(dump.is_discarded()) << command;
        return dump;
    }
    static const json& object(const json& dump, const std::string& path) {
        for (const json& o : dump["objects"])
            if (o["path"] == path) return o;
        static const json none = json::object();
        ADD_FAILURE() << "no object " << path;
        return none;
    }
    static bool exists(const json& dump, const std::string& path) {
        for (const json& o : dump["objects"])
            if (o["path"] == path) return true;
        return false;
    }
    static json fields(const json& dump, const std::string& path, const std::string& type) {
        for (const json& c : object(dump, path).value("components", json::array()))
            if (c["type"] == type) return c["fields"];
        ADD_FAILURE() << "no " << type << " at " << path;
        return json::object();
    }
    static float at(const json& dump, const std::string& path, int axis) { return object(dump, path)["position"][axis]; }
    static bool active(const json& dump, const std::string& path) { return object(dump, path)["activeInHierarchy"] == true; }

    fs::path dir;
};

TEST_F(CharacterReplayTest, HalfARadiusDrivesTheRunnerAtHalfSpeedAndLiftingStopsIt) {
    const json held = replay("runner", "runner_release.txt", 60);
    EXPECT_TRUE(active(held, "/StickCanvas/Stick/Ring")) << "shown while touched";
    EXPECT_EQ(fields(held, "/StickCanvas/Stick/Ring", "RectArea")["anchoredPosition"], json::parse("[540.0, 500.0]"))
        << "under the finger";
    EXPECT_NEAR(fields(held, "/StickCanvas/Stick", "FloatingJoystick")["Vertical"].get<float>(), 0.5f, 1e-4);
    // Speed 5 at half deflection from frame 21 on.
    EXPECT_NEAR(at(held, "/Runner", 2), 2.5f * 39 / 60, 0.15f);

    const json lifted = replay("runner", "runner_release.txt", 80);
    const json later = replay("runner", "runner_release.txt", 120);
    EXPECT_FALSE(active(later, "/StickCanvas/Stick/Ring"));
    EXPECT_EQ(fields(later, "/StickCanvas/Stick", "FloatingJoystick")["input"], json::parse("[0.0, 0.0]"));
    EXPECT_NEAR(at(later, "/Runner", 2), at(lifted, "/Runner", 2), 0.1f) << "stopped";
}

TEST_F(CharacterReplayTest, TheRunnerClimbsPushesFailsIntoARagdollAndRetryBringsItBack) {
    const json failed = replay("runner", "runner_retry.txt", 300);
    EXPECT_GT(fields(failed, "/Runner", "StairClimb")["climbs"].get<int>(), 0) << "the low step at z 6";
    EXPECT_GT(at(failed, "/Runner", 2), 7.5f) << "and on past it";
    EXPECT_GT(at(failed, "/Course1/Box1", 2), 11) << "the box in the way was pushed";
    EXPECT_EQ(fields(failed, "/Base/Game", "GameManager")["gameOver"], true);
    EXPECT_FALSE(active(failed, "/Runner"));
    ASSERT_TRUE(exists(failed, "/Ragdoll/Hips"));
    EXPECT_TRUE(active(failed, "/Ragdoll"));
    EXPECT_LT(at(failed, "/Ragdoll/Head", 1), at(failed, "/Runner/Figure/Head", 1) - 0.5f) << "collapsed under gravity";

    // Posed like the character (in its running pose) on the frame of the failure.
    const json posed = replay("runner", "runner_retry.txt", 238);
    for (const char* bone : {"Hips", "Chest", "Head", "ArmL", "ArmR", "LegL", "LegR"})
        EXPECT_EQ(object(posed, std::string("/Ragdoll/") + bone)["euler"], object(posed, std::string("/Runner/Figure/") + bone)["euler"])
            << bone;
    EXPECT_NEAR(at(posed, "/Ragdoll/Hips", 2), at(posed, "/Runner", 2), 1e-3) << "in the character's place";

    const json retried = replay("runner", "runner_retry.txt", 340);
    EXPECT_FALSE(exists(retried, "/Ragdoll"));
    EXPECT_TRUE(active(retried, "/Runner"));
    EXPECT_NEAR(at(retried, "/Runner", 2), 0, 1e-3) << "back at the start";
}

TEST_F(CharacterReplayTest, TheFirstCourseIsWonWithAPauseBeforeTheSlidingBlockAndLostWithout) {
    const auto page = [](const json& dump) { return fields(dump, "/Base/Game", "GameManager")["page"]; };
    const json won = replay("runner", "runner_win.txt", 700);
    EXPECT_EQ(page(won), "LevelWin");
    EXPECT_EQ(fields(won, "/Base/Game", "Player")["level"], 2);
    EXPECT_GT(at(won, "/Runner", 2), 30) << "over the finish line";
    EXPECT_GT(fields(won, "/Base/Game", "GameManager")["currentLevelCoins"].get<int>(), 0);

    const json lost = replay("runner", "runner_ahead.txt", 700);
    EXPECT_EQ(page(lost), "GameOver");
    EXPECT_EQ(fields(lost, "/Base/Game", "Player")["level"], 1);
    EXPECT_LT(at(lost, "/Runner", 2), 17) << "stopped by the sliding block";
}

TEST_F(CharacterReplayTest, TheRunnersLandingOnTheRunwayMultipliesTheSavedCoins) {
    const auto shown = [](const json& dump, const std::string& path) { return object(dump, path)["activeInHierarchy"] == true; };
    // Gliding over the runway: the blocks lie where they were laid, in view, the page held back.
    const json gliding = replay("runner", "runner_land.txt", 600);
    EXPECT_EQ(fields(gliding, "/Finish", "Meta")["glide"], "Gliding");
    EXPECT_FALSE(shown(gliding, "/Base/Canvas/WinPage"));
    EXPECT_TRUE(shown(gliding, "/Base/Canvas/Landing/GlidePrompt"));
    for (int i = 0; exists(gliding, "/Runway/Block" + std::to_string(i)); ++i) {
        const json& block = object(gliding, "/Runway/Block" + std::to_string(i));
        EXPECT_NEAR(block["position"][1].get<float>(), 0.3f, 1e-3) << "block " << i << " stays where it was laid";
        EXPECT_EQ(block["euler"], json::array({0.0, 0.0, 0.0})) << "block " << i;
    }

    // Landed on the closing block: the level's coins times 10, shown and saved; then the page.
    const json landed = replay("runner", "runner_land.txt", 900);
    const json game = fields(landed, "/Base/Game", "GameManager");
    EXPECT_EQ(game["landed"], 10);
    const int levelCoins = game["currentLevelCoins"];
    ASSERT_GT(levelCoins, 0);
    EXPECT_EQ(fields(landed, "/Base/Game", "Player")["coins"], levelCoins * 10);
    EXPECT_EQ(landed["store"]["coins"], levelCoins * 10) << "saved";
    EXPECT_EQ(fields(landed, "/Base/Canvas/Landing/Paid/Multiplier", "Text")["text"], "x10");
    EXPECT_TRUE(shown(landed, "/Base/Canvas/WinPage"));
}

TEST_F(CharacterReplayTest, TheSecondAndThirdCoursesAreWonWithPausesAndLostWithout) {
    const auto page = [](const json& dump) { return fields(dump, "/Base/Game", "GameManager")["page"]; };
    const auto level = [](const json& dump) { return fields(dump, "/Base/Game", "Player")["level"]; };
    ASSERT_EQ(level(replay("runner", "runner_win.txt", 700)), 2);
    // Each course is first lost with the previous course's timeline, then won; the progress carries on.
    struct Course {
        int level;
        const char *naive, *won;
    };
    for (const Course& c : {Course{2, "runner_ahead.txt", "runner_win_2.txt"}, Course{3, "runner_win_2.txt", "runner_win_3.txt"}}) {
        const json lost = replay("runner", c.naive, 800, true);
        EXPECT_EQ(page(lost), "GameOver") << "course " << c.level << " with " << c.naive;
        EXPECT_EQ(level(lost), c.level);
        const json won = replay("runner", c.won, 800, true);
        EXPECT_EQ(page(won), "LevelWin") << "course " << c.level;
        EXPECT_GT(at(won, "/Runner", 2), 30);
        ASSERT_EQ(level(won), c.level + 1);
    }
}

TEST_F(CharacterReplayTest, TheSnakeSettlesOnItsTargetSnapsBackOnAPressAndTheArmStopsAtItsLimit) {
    const json settled = replay("snake", "snake.txt", 299);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(at(settled, "/Parts/Part" + std::to_string(i), 2), 9.f * i / 7, 1e-3) << "part " << i;
    EXPECT_NEAR(at(settled, "/Parts/Part7", 2), at(settled, "/Arm/Target", 2), 1e-3);

    const json pressed = replay("snake", "snake.txt", 301);
    EXPECT_LT(at(pressed, "/Parts/Part7", 2), 9.f * 7 / 7 - 2) << "the tip snapped back towards the root";

    const json dragged = replay("snake", "snake.txt", 420);
    EXPECT_EQ(at(dragged, "/Arm", 0), 3) << "exactly on maxLimit";
}

TEST_F(CharacterReplayTest, TheSnakeWinsByAStrikeLinedUpWithTheGoalAndLosesToTheRedBlock) {
    const auto page = [](const json& dump) { return fields(dump, "/Base/Game", "GameManager")["page"]; };
    const json aimed = replay("snake", "snake_win.txt", 112);
    EXPECT_EQ(page(aimed), "Play") << "the resting head does not reach the goal";
    EXPECT_NEAR(at(aimed, "/Arm", 0), 2, 0.1) << "dragged clear of the red block";
    const json won = replay("snake", "snake_win.txt", 200);
    EXPECT_EQ(page(won), "LevelWin");
    EXPECT_EQ(fields(won, "/Base/Game", "Player")["level"], 2);

    const json missed = replay("snake", "snake_loss.txt", 150);
    EXPECT_EQ(page(missed), "Play") << "a strike beside the goal does not win";
    const json lost = replay("snake", "snake_loss.txt", 250);
    EXPECT_EQ(page(lost), "GameOver");
    EXPECT_EQ(fields(lost, "/Base/Game", "Player")["level"], 1);
}

TEST_F(CharacterReplayTest, ArrowsSpaceAndShiftWalkJumpAndDashTheKeyboardCharacter) {
    const json before = replay("keyboard", "keyboard.txt", 99);
    const json peak = replay("keyboard", "keyboard.txt", 139);
    EXPECT_NEAR(at(peak, "/Walker", 1) - at(before, "/Walker", 1), 2, 0.1) << "JumpHeight 2";

    const json dashed = replay("keyboard", "keyboard.txt", 260);
    EXPECT_GT(at(dashed, "/Walker", 2) - at(before, "/Walker", 2), 0.5f) << "a dash forward";

    const json walked = replay("keyboard", "keyboard.txt", 380);
    EXPECT_GT(at(walked, "/Walker", 0) - at(dashed, "/Walker", 0), 3) << "a second of walking right";
}

TEST_F(CharacterReplayTest, FlicksDashTheYardsCharacterAndASlowDragDoesNot) {
    const json before = replay("keyboard", "keyboard_swipe.txt", 59);
    const json right = replay("keyboard", "keyboard_swipe.txt", 140);
    EXPECT_NEAR(at(right, "/Walker", 0) - at(before, "/Walker", 0), 4, 0.3) << "a flick right: DashDistance 4";
    const json forward = replay("keyboard", "keyboard_swipe.txt", 230);
    EXPECT_NEAR(at(forward, "/Walker", 2) - at(right, "/Walker", 2), 4, 0.3) << "up the screen is forward";
    const json dragged = replay("keyboard", "keyboard_swipe.txt", 300);
    EXPECT_NEAR(at(dragged, "/Walker", 0), at(forward, "/Walker", 0), 0.01) << "6 pixels a frame is not a flick";
    EXPECT_EQ(fields(dragged, "/Walker", "SwipeDash")["dashes"], 2);
}

}  // namespace
