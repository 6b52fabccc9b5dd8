// The built game, run headless on the real data with an input timeline, judged by its dump.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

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
        dir = fs::temp_directory_path() / ("quillfen-flow-run-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the game and reads its dump; the exit status goes to `status`.
    json run(const std::string& timeline, int frames, int& status) {
        const fs::path dump = dir / "dump.json";
        const std::string command = std::string("SDL_AUDIODRIVER=dummy ") + QF_GAME_BINARY + " --headless --scene flow_a --frames " +
                                    std::to_string(frames) + " --data " + QF_SOURCE_DIR + " --input " + QF_SOURCE_DIR +
                                    "/tests/flow/data/" + timeline + " --prefs " + (dir / "prefs.txt").string() +
                                    " --analytics " + (dir / "analytics.jsonl").string() + " --dump " + dump.string() +
                                    " 2>" + (dir / "stderr.txt").string();
        status = std::system(command.c_str());
        std::ifstream in(dump);
        if (!in) return json();
        return json::parse(in, nullptr, false);
    }

    fs::path dir;
};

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

    for (const char* hidden : {"/Base/Canvas/TapToPlay", "/Base/Canvas/MainMenu", "/Base/Canvas/MenuUI/Settings/HapticsButton"}) {
        const json* o = objectAt(dump, hidden);
        ASSERT_NE(o, nullptr) << hidden;
        EXPECT_EQ((*o)["active"], false) << hidden;
    }
    EXPECT_EQ((*objectAt(dump, "/Base/Canvas/ProgressCanvas"))["active"], true);

    EXPECT_EQ(dump["store"], json::parse(R"({"amountOfShots": 3, "coins": 0, "highscore": 0, "level": 1})"));
    ASSERT_EQ(dump["analytics"].size(), 1u);
    EXPECT_EQ(dump["analytics"][0]["event"], "levelStart");
    EXPECT_EQ(dump["analytics"][0]["level"], "1");
    // Each button's click pulses; the haptics button's own comes before it switches them off.
    EXPECT_EQ(dump["haptics"], json::parse(R"(["soft", "soft"])"));
    // The store reached its file.
    EXPECT_TRUE(fs::exists(dir / "prefs.txt"));
}

}  // namespace
