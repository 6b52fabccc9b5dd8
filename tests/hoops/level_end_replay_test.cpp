// The level's end through the built game: a recorded flight picks up coins, crosses the finish,
// glides over the runway with the finger down and drops onto its far block; the dump shows the
// pick-ups, the bar, the finish's effects, the multiplied and saved coins, the win page and the
// reward diamonds, and a restart shows the balance kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "../support/temp_folder.hpp"

namespace {

using nlohmann::json;

const json* objectAt(const json& dump, const std::string& path) {
    for (const json& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

json fieldsOf(const json& dump, const std::string& path, const std::string& type) {
    if (const json* o = objectAt(dump, path))
        for (const json& c : (*o)["components"])
            if (c["type"] == type) return c["fields"];
    ADD_FAILURE() << "no " << type << " at " << path;
    return json::object();
}

int count(const json& dump, const std::string& prefix, bool active) {
    int n = 0;
    for (const json& o : dump["objects"]) {
        const std::string path = o["path"];
        if (path.rfind(prefix, 0) == 0 && path.find('/', prefix.size()) == std::string::npos && o["active"] == active) ++n;
    }
    return n;
}

class LevelEndReplay : public ::testing::Test {
protected:
    json run(const std::string& timeline, int frames) {
        const std::string command = std::string("SDL_AUDIODRIVER=dummy ") + QF_GAME_BINARY + " --headless --scene 0 --data " +
                                    QF_SOURCE_DIR + " --input " + QF_SOURCE_DIR + "/tests/hoops/data/" + timeline +
                                    " --frames " + std::to_string(frames) + " --dump - --prefs " +
                                    (folder.path() / "prefs.txt").string() + " --analytics " +
                                    (folder.path() / "analytics.jsonl").string() + " 2>" + (folder.path() / "stderr.txt").string();
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[65536];
            for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
            EXPECT_EQ(pclose(pipe), 0);
        }
        return json::parse(out, nullptr, false);
    }
    qf::testing_support::TempFolder folder{"qf-level-end"};
};

constexpr const char* kEnd = "/Ground/LevelEnd";

TEST_F(LevelEndReplay, CoinsTheFinishTheRunwayAndTheDiamondsPay) {
    // Just after the finish: won, the sparks playing, the bar full, coins taken on the way.
    const json finish = run("runway.txt", 1880);
    ASSERT_TRUE(finish.is_object());
    const json game = fieldsOf(finish, "/Base/Game", "GameManager");
    EXPECT_EQ(game["page"], "LevelWin");
    const json sparks = fieldsOf(finish, std::string(kEnd) + "/Finish/SparksL", "ParticleEmitter");
    EXPECT_EQ(sparks["playing"], true);
    EXPECT_GT(sparks["particleCount"].get<int>(), 0);
    EXPECT_GT(fieldsOf(finish, "/Base/Canvas/ProgressCanvas/LevelBar/Fill", "Image")["fillAmount"].get<float>(), 0.95f);
    const int taken = count(finish, std::string(kEnd) + "/Coins/Coin", false);
    EXPECT_GT(taken, 10) << "a careful flight passes most coins";
    const json collect = fieldsOf(finish, "/Carrier/Drone", "CoinsCollect");
    EXPECT_EQ(collect["collectPool"].size(), 3u) << "three bursts, reused in turn";
    EXPECT_EQ(fieldsOf(finish, "/Sounds/Win", "AudioSource")["plays"], 1);
    const json segments = fieldsOf(finish, "/Base/Canvas/WinPage/Progress", "LevelWinPage");
    EXPECT_EQ(segments["fillIndex"], 1) << "level 1 won: on to level 2, the second of its group";
    EXPECT_TRUE((*objectAt(finish, "/Base/Canvas/WinPage/Progress/Glow1"))["active"]);
    EXPECT_EQ(fieldsOf(finish, "/Carrier/Camera/NextPicture", "SpriteRenderer")["sprite"], "circle");

    // The glide over, the drone on the closing block: the level's coins times 10, saved.
    std::filesystem::remove(folder.path() / "prefs.txt");
    const json landed = run("runway.txt", 2420);
    ASSERT_TRUE(landed.is_object());
    const json after = fieldsOf(landed, "/Base/Game", "GameManager");
    const int levelCoins = after["currentLevelCoins"];
    EXPECT_GE(levelCoins, taken + 8) << "the coins and the eight reward diamonds";
    EXPECT_EQ(count(landed, "/Base/Canvas/WinPage/Reward/Diamond", false), 8) << "every diamond arrived";
    EXPECT_EQ(fieldsOf(landed, std::string(kEnd) + "/Finish", "Meta")["glide"], "Landed");
    int paid = 0;
    for (int i = 0; i < 12; ++i) {
        const std::string block = std::string(kEnd) + "/Runway/Block" + std::to_string(i);
        if (!objectAt(landed, block)) break;
        const json b = fieldsOf(landed, block, "LevelEndingMultipl");
        if (b["hit"] == true) paid = b["multiPl"];
    }
    EXPECT_EQ(paid, 10);
    EXPECT_EQ(fieldsOf(landed, "/Base/Game", "Player")["coins"], levelCoins * 10);
    EXPECT_EQ(fieldsOf(landed, "/Base/Canvas/ProgressCanvas/LevelEndingCoins", "Text")["text"], std::to_string(levelCoins * 10));
    EXPECT_EQ(fieldsOf(landed, "/Sounds/Win", "AudioSource")["plays"], 1) << "the jingle once";
    EXPECT_GT(fieldsOf(landed, "/Base/Game", "Player")["highscore"].get<int>(), 0) << "the level's score became the best";

    // A restart on the same preference file shows the grown balance.
    const json restarted = run("runway.txt", 5);
    EXPECT_EQ(fieldsOf(restarted, "/Base/Canvas/MenuUI/CoinCounter/CoinsText", "Text")["text"],
              std::to_string(levelCoins * 10));
}

}  // namespace
