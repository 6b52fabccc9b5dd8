// The built game, run headless on the real data with an input timeline, judged by its dump.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "../support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const json* objectAt(const json& dump, const std::string& path) {
    for (const json& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

const json* componentOf(const json& object, const std::string& type) {
    for (const json& c : object["components"])
        if (c["type"] == type) return &c;
    return nullptr;
}

class GameRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(QF_GAME_BINARY)) << "the game is not built: " << QF_GAME_BINARY;
        dir = qf::testing_support::uniqueTempFolder("quillfen-flow-run");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the game and reads its dump; the exit status goes to `status`. Runs of one test share
    // their preference file, so a later run is the game started again. No timeline: no input.
    json run(const std::string& timeline, int frames, int& status, const std::string& scene = "flow_a") {
        const fs::path dump = dir / "dump.json";
        fs::remove(dump);
        const std::string input =
            timeline.empty() ? "" : std::string(" --input ") + QF_SOURCE_DIR + "/tests/flow/data/" + timeline;
        const std::string command = std::string("SDL_AUDIODRIVER=dummy ") + QF_GAME_BINARY + " --headless --scene " +
                                    scene + " --frames " + std::to_string(frames) + " --data " + QF_SOURCE_DIR + input +
                                    " --prefs " + (dir / "prefs.txt").string() + " --analytics " +
                                    (dir / "analytics.jsonl").string() + " --dump " + dump.string() + " 2>" +
                                    (dir / "stderr.txt").string();
        status = std::system(command.c_str());
        std::ifstream in(dump);
        if (!in) return json();
        return json::parse(in, nullptr, false);
    }

    // A run that must succeed, with its error output in the failure message.
    json runOk(const std::string& timeline, int frames, const std::string& scene = "flow_a") {
        int status = -1;
        json dump = run(timeline, frames, status, scene);
        std::ifstream err(dir / "stderr.txt");
        const std::string stderrText((std::istreambuf_iterator<char>(err)), {});
        EXPECT_EQ(status, 0) << stderrText;
        EXPECT_TRUE(dump.is_object()) << "no readable dump";
        return dump.is_object() ? dump : json::object();
    }

    fs::path dir;
};

json fieldsOf(const json& dump, const std::string& path, const std::string& type) {
    const json* o = objectAt(dump, path);
    const json* c = o ? componentOf(*o, type) : nullptr;
    if (c) return (*c)["fields"];
    ADD_FAILURE() << "no " << type << " at " << path;
    return json::object();
}

std::string textAt(const json& dump, const std::string& path) { return fieldsOf(dump, path, "Text").value("text", ""); }

int countOf(const json& list, const std::string& value) {
    int n = 0;
    for (const json& v : list) n += v == value;
    return n;
}

TEST_F(GameRunTest, SettingsThenAHoldOnTheStartAreaStartsTheFirstLevel) {
    int status = -1;
    const json dump = run("start_and_settings.txt", 60, status);
    std::ifstream err(dir / "stderr.txt");
    const std::string stderrText((std::istreambuf_iterator<char>(err)), {});
    ASSERT_EQ(status, 0) << stderrText;
    ASSERT_TRUE(dump.is_object()) << "no readable dump";

    EXPECT_EQ(dump["scene"], "flow_a");
    const json* gameNode = objectAt(dump, "/Base/Game");
    ASSERT_NE(gameNode, nullptr);
    const json* manager = componentOf(*gameNode, "GameManager");
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ((*manager)["fields"]["page"], "Play");
    EXPECT_EQ((*manager)["fields"]["gameOver"], false);
    EXPECT_EQ((*manager)["fields"]["vibration"], false);  // switched off in the settings panel

    for (const char* hidden :
         {"/Base/Canvas/TapToPlay", "/Base/Canvas/MainMenu", "/Base/Canvas/MenuUI/Settings/HapticsButton"}) {
        const json* o = objectAt(dump, hidden);
        ASSERT_NE(o, nullptr) << hidden;
        EXPECT_EQ((*o)["active"], false) << hidden;
    }
    EXPECT_EQ((*objectAt(dump, "/Base/Canvas/ProgressCanvas"))["active"], true);

    // The haptics choice is stored beside the progress.
    EXPECT_EQ(dump["store"],
              json::parse(R"({"amountOfShots": 3, "coins": 0, "haptics": 0, "highscore": 0, "level": 1, "sound": 1})"));
    ASSERT_EQ(dump["analytics"].size(), 1u);
    EXPECT_EQ(dump["analytics"][0]["event"], "levelStart");
    EXPECT_EQ(dump["analytics"][0]["level"], "1");
    // Each button's click pulses; the haptics button's own comes before it switches them off.
    EXPECT_EQ(dump["haptics"], json::parse(R"(["soft", "soft"])"));
    // The store reached its file.
    EXPECT_TRUE(fs::exists(dir / "prefs.txt"));
}

TEST_F(GameRunTest, ASkippedLevelSurvivesARestart) {
    const json skipped = runOk("skip_level.txt", 480, "hoops");
    EXPECT_EQ(fieldsOf(skipped, "/Base/Game", "GameManager")["page"], "MainMenu");
    EXPECT_EQ(countOf(skipped["haptics"], "failure"), 2) << "two failures before the skip";
    EXPECT_EQ(skipped["store"]["level"], 2);

    const json reopened = runOk("", 5, "hoops");
    EXPECT_EQ(fieldsOf(reopened, "/Base/Game", "Player")["level"], 2);
    EXPECT_EQ(textAt(reopened, "/Base/Canvas/MainMenu/LevelBadge/LevelText"), "Level 2");
}

TEST_F(GameRunTest, SoundAndHapticsChoicesSurviveARestartAndTheButtonsShowThem) {
    const char* soundLabel = "/Base/Canvas/MenuUI/Settings/SoundButton/Label";
    const char* hapticsLabel = "/Base/Canvas/MenuUI/Settings/HapticsButton/Label";
    const char* soundIcon = "/Base/Canvas/MenuUI/Settings/SoundButton/SoundIcon";
    const json first = runOk("", 5);
    EXPECT_EQ(textAt(first, soundLabel), "SOUND ON");
    EXPECT_EQ(textAt(first, hapticsLabel), "HAPTICS ON");
    EXPECT_EQ(fieldsOf(first, soundIcon, "Image")["sprite"], "asset:scenes/sprites/sound_on.json");

    const json switched = runOk("settings_off.txt", 40);
    EXPECT_EQ(switched["store"]["sound"], 0);
    EXPECT_EQ(switched["store"]["haptics"], 0);

    const json reopened = runOk("", 5);
    EXPECT_EQ(textAt(reopened, soundLabel), "SOUND OFF");
    EXPECT_EQ(textAt(reopened, hapticsLabel), "HAPTICS OFF");
    EXPECT_EQ(fieldsOf(reopened, soundIcon, "Image")["sprite"], "asset:scenes/sprites/sound_off.json");
    EXPECT_EQ(fieldsOf(reopened, "/Base/Game", "GameManager")["vibration"], false);
    EXPECT_EQ(fieldsOf(reopened, "/Base/Game", "Player")["sound"], false);
}

TEST_F(GameRunTest, OnePressOfHapticsAfterContinueTurnsThemBackOnWithAPulse) {
    const json dump = runOk("haptics_after_continue.txt", 2210, "hoops");
    EXPECT_EQ(dump["scene"], "cannon");  // the next scene of the rotation
    EXPECT_EQ(fieldsOf(dump, "/Base/Game", "GameManager")["vibration"], true);
    EXPECT_EQ(textAt(dump, "/Base/Canvas/MenuUI/Settings/HapticsButton/Label"), "HAPTICS ON");
    EXPECT_EQ(dump["store"]["haptics"], 1);
    // The win's pulse and the landing's, then the confirmation of the press in the new scene.
    EXPECT_EQ(countOf(dump["haptics"], "success"), 3);
    ASSERT_FALSE(dump["haptics"].empty());
    EXPECT_EQ(dump["haptics"].back(), "success");
}

TEST_F(GameRunTest, ContinueThenMainMenuWhileTheCurtainClosesDoesOneThing) {
    // While the curtain closes, the second press changed nothing...
    const json closing = runOk("continue_then_menu.txt", 2105, "hoops");
    EXPECT_EQ(closing["scene"], "hoops");
    EXPECT_EQ(fieldsOf(closing, "/Base/Game", "GameManager")["page"], "LevelWin");
    EXPECT_TRUE((*objectAt(closing, "/Base/Canvas/WinPage"))["active"].get<bool>());
    // ...and the scene changes once, to the next one, which opens on its main menu.
    fs::remove(dir / "prefs.txt");  // the same first level again
    const json after = runOk("continue_then_menu.txt", 2200, "hoops");
    EXPECT_EQ(after["scene"], "cannon");  // the next scene of the rotation
    EXPECT_EQ(fieldsOf(after, "/Base/Game", "GameManager")["page"], "MainMenu");
    EXPECT_EQ(after["store"]["level"], 2);
}

// Where the level content stands: every object of the level's route and blocks, with its place.
json levelContent(const json& dump) {
    json out = json::object();
    for (const json& o : dump["objects"]) {
        const std::string path = o["path"];
        if (path.rfind("/Level/", 0) == 0) out[path] = o["position"];
    }
    return out;
}

TEST_F(GameRunTest, ConsecutiveLevelsAcrossContinueDifferAndALevelIsTheSameInEitherScene) {
    const json first = runOk("continue_then_menu.txt", 2105, "hoops");
    fs::remove(dir / "prefs.txt");
    const json won = runOk("continue_then_menu.txt", 2200, "hoops");
    ASSERT_EQ(won["store"]["level"], 2);
    // Level 2, whichever hoop scene opens it, is one level, and not the level 1 just played.
    const json two = levelContent(runOk("", 5, "hoops"));
    const json twoInB = levelContent(runOk("", 5, "hoops_b"));
    const json one = levelContent(first);
    EXPECT_GT(one.size(), 100u) << "the level brings its route";
    EXPECT_NE(one, two) << "level 2 plays what level 1 played";
    EXPECT_EQ(twoInB, two);
}

}  // namespace
