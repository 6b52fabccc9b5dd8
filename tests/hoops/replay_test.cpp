// The built game flies the hoop route headless from recorded input; its dump tells which page
// the run ended on and what the ring counter showed.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "../support/game_replay.hpp"
#include "../support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using qf::testing_support::fieldsOf;
using qf::testing_support::objectAt;

bool activeAt(const json& dump, const std::string& path) {
    const json* o = objectAt(dump, path);
    EXPECT_NE(o, nullptr) << path;
    return o && (*o)["activeInHierarchy"] == true;
}

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override { dir = qf::testing_support::uniqueTempFolder("quillfen-hoops"); }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the first scene of the build list with a timeline and reads the dump from stdout.
    json replay(const std::string& timeline, int frames) {
        qf::testing_support::GameReplay run =
            qf::testing_support::replayGame(dir, "0", "hoops/data/" + timeline, frames);
        status = run.status;
        return run.dump;
    }

    fs::path dir;
    int status = -1;
};

TEST_F(ReplayTest, RecordedFlightsEndOnTheirPage) {
    struct Case {
        const char* timeline;
        int frames;
        const char* page;
        const char* pageObject;
        int passed;         // rings counted
        const char* shown;  // the share on the page
        float minDistance;  // how far along the route the carrier got
    } const cases[] = {
        {"win.txt", 2100, "LevelWin", "/Base/Canvas/WinPage", 17, "100%", 272},  // past the finish line
        {"crash.txt", 600, "GameOver", "/Base/Canvas/GameOverPage", 0, "0%", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeline);
        const json dump = replay(c.timeline, c.frames);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(dump.is_object()) << "no readable dump";
        EXPECT_EQ(dump["scene"], "hoops");

        const json game = fieldsOf(dump, "/Base/Game", "GameManager");
        EXPECT_EQ(game["page"], c.page);
        EXPECT_EQ(game["gameOver"], true);
        EXPECT_TRUE(activeAt(dump, c.pageObject));
        EXPECT_FALSE(activeAt(dump, "/Base/Canvas/TapToPlay"));

        const json counter = fieldsOf(dump, "/Result", "PercentageManager");
        EXPECT_EQ(counter["currentChecked"], c.passed);
        EXPECT_GT(counter["totalAmount"].get<int>(), 0) << "the level has rings";
        EXPECT_EQ(fieldsOf(dump, std::string(c.pageObject) + "/Percentage", "Text")["text"], c.shown);

        const json* carrier = objectAt(dump, "/Carrier");
        ASSERT_NE(carrier, nullptr);
        EXPECT_GT((*carrier)["position"][2].get<float>(), c.minDistance);
    }
}

// What a player hears and sees around the end of a level: a wobble for each ring, the jingle
// once on a win, the camera back at rest after its shake, the page caption faded in, the
// page's main button breathing and the shine inside Continue.
TEST_F(ReplayTest, TheEndOfALevelSoundsShakesAndAnimatesItsPage) {
    struct Case {
        const char* timeline;
        int frames;
        const char* page;
        const char* pulsing;
        int rings;
        int jingles;
    };
    const Case cases[] = {
        {"win.txt", 2100, "/Base/Canvas/WinPage", "/Base/Canvas/WinPage/ContinueButton", 17, 1},
        {"crash.txt", 600, "/Base/Canvas/GameOverPage", "/Base/Canvas/GameOverPage/RetryButton", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeline);
        const json dump = replay(c.timeline, c.frames);
        ASSERT_TRUE(dump.is_object()) << "no readable dump";
        const auto plays = [&](const char* sound) {
            return fieldsOf(dump, std::string("/Base/Sounds/") + sound, "AudioSource")["plays"].get<int>();
        };
        EXPECT_EQ(plays("Win"), c.jingles);
        const int wobbles = plays("Wobble1") + plays("Wobble2");
        EXPECT_LE(wobbles, c.rings);
        EXPECT_GE(wobbles, c.rings > 0 ? 1 : 0);

        const json white = json::array({1.0, 1.0, 1.0, 1.0});
        EXPECT_EQ(fieldsOf(dump, std::string(c.page) + "/Caption", "Text")["colour"], white) << "faded in";
        EXPECT_EQ(fieldsOf(dump, std::string(c.page) + "/CaptionRule", "Image")["colour"], white);

        const float ratio = fieldsOf(dump, c.pulsing, "BtnPulse")["currentRatio"].get<float>();
        EXPECT_GE(ratio, 0.94f);
        EXPECT_LE(ratio, 1.08f);
        EXPECT_NE(ratio, 1.0f) << "breathing";
        EXPECT_FLOAT_EQ((*objectAt(dump, c.pulsing))["scale"][0].get<float>(), ratio);

        const json shake = fieldsOf(dump, "/Carrier/Camera", "CameraShake");
        EXPECT_EQ(shake["shakeDuration"], 0.0);
        EXPECT_EQ(shake["originalPos"], json::parse("[0.0, 4.199999809265137, -10.5]"));
    }
    const json won = replay("win.txt", 2100);
    const float shineX = fieldsOf(won, "/Base/Canvas/WinPage/ContinueButton/Shine", "RectArea")["anchoredPosition"][0];
    EXPECT_GT(shineX, -700.0f);
    EXPECT_LT(shineX, 700.0f);
}

TEST_F(ReplayTest, TheSameInputGivesTheSameRun) {
    const json first = replay("win.txt", 900);
    const json second = replay("win.txt", 900);
    ASSERT_TRUE(first.is_object());
    EXPECT_EQ(first["objects"], second["objects"]);
}

}  // namespace
