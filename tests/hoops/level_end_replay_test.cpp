// The level's end through the built game: a recorded flight picks up coins, crosses the finish,
// glides over the runway with the finger down and drops onto a block; the dump shows the
// pick-ups, the bar, the finish's effects, the multiplied and saved coins, the win page and the
// reward diamonds, and Continue and a restart show the balance kept. The same flight cut short
// sinks into a fail zone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <cstdint>
#include <string>
#include <vector>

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
    // Runs the first scene with a timeline (a name under tests/hoops/data, or a path) and reads the dump.
    json run(const std::string& timeline, int frames) {
        const std::string input = timeline.find('/') == std::string::npos
                                      ? std::string(QF_SOURCE_DIR) + "/tests/hoops/data/" + timeline
                                      : timeline;
        const std::string command = std::string("SDL_AUDIODRIVER=dummy ") + QF_GAME_BINARY + " --headless --scene 0 --data " +
                                    QF_SOURCE_DIR + " --input " + input + " --frames " + std::to_string(frames) +
                                    " --dump - --prefs " + prefs().string() + " --analytics " +
                                    (folder.path() / "analytics.jsonl").string() + " 2>" + (folder.path() / "stderr.txt").string();
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[65536];
            for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
            EXPECT_EQ(pclose(pipe), 0);
        }
        return json::parse(out, nullptr, false);
    }
    std::filesystem::path prefs() const { return folder.path() / "prefs.txt"; }

    // A recorded timeline up to and including `until`, then the given lines: the same flight
    // with another ending.
    std::string variant(const std::string& recorded, int until, const std::string& tail) {
        std::ifstream in(std::string(QF_SOURCE_DIR) + "/tests/hoops/data/" + recorded);
        const std::filesystem::path path = folder.path() / ("variant-" + std::to_string(variants++) + ".txt");
        std::ofstream out(path);
        for (std::string line; std::getline(in, line);)
            if (line.empty() || line[0] == '#' || std::stoi(line) <= until) out << line << "\n";
        out << tail;
        return path.string();
    }

    // The balance in the preference file, as the next run reads it.
    int savedCoins() {
        std::ifstream in(prefs());
        for (std::string key; in >> key;) {
            if (key == "coins") {
                int v = -1;
                in >> v;
                return v;
            }
        }
        return -1;
    }

    // A preference file at the given level, as a player who got there would have it.
    void startAtLevel(int level) {
        const std::string body = "quillfen-preferences 1\nlevel " + std::to_string(level) + "\ntutorialPlayed 1\n";  // as the careful flights were flown
        std::uint64_t hash = 0xcbf29ce484222325ull;
        for (const char c : body) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        char end[40];
        std::snprintf(end, sizeof end, "end 2 %016llx\n", static_cast<unsigned long long>(hash));
        std::ofstream(prefs()) << body << end;
    }

    int variants = 0;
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
    EXPECT_EQ(fieldsOf(finish, "/Base/Sounds/Win", "AudioSource")["plays"], 1);

    // The glide over, the drone on the closing block: the level's coins times 10, saved.
    std::filesystem::remove(prefs());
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
    EXPECT_EQ(fieldsOf(landed, "/Base/Sounds/Win", "AudioSource")["plays"], 1) << "the jingle once";
    EXPECT_GT(fieldsOf(landed, "/Base/Game", "Player")["highscore"].get<int>(), 0) << "the level's score became the best";

    // A restart on the same preference file shows the grown balance.
    const json restarted = run("runway.txt", 5);
    EXPECT_EQ(fieldsOf(restarted, "/Base/Canvas/MenuUI/CoinCounter/CoinsText", "Text")["text"],
              std::to_string(levelCoins * 10));
}


TEST_F(LevelEndReplay, CoinsOnTheRouteAreTakenOneByOneAndTheBarFollowsTheDrone) {
    const json menu = run("win.txt", 5);
    ASSERT_TRUE(menu.is_object());
    EXPECT_EQ(fieldsOf(menu, "/Base/Canvas/ProgressCanvas/LevelBar/Fill", "Image")["fillAmount"], 0.0) << "empty on the main menu";

    float lastFill = 0;
    for (const int frames : {700, 1400}) {
        SCOPED_TRACE(frames);
        const json d = run("win.txt", frames);
        ASSERT_TRUE(d.is_object());
        // Each coin taken is hidden, counted once in the level and the balance, with a rigid pulse.
        std::vector<const json*> taken;
        for (const json& o : d["objects"]) {
            const std::string path = o["path"];
            if (path.rfind(std::string(kEnd) + "/Coins/Coin", 0) == 0 && o["active"] == false) taken.push_back(&o);
        }
        EXPECT_GE(taken.size(), 5u);
        EXPECT_EQ(fieldsOf(d, "/Base/Game", "GameManager")["currentLevelCoins"], taken.size());
        EXPECT_EQ(fieldsOf(d, "/Base/Game", "Player")["coins"], taken.size());
        std::size_t rigid = 0;
        for (const json& h : d["haptics"]) rigid += h == "rigid";
        EXPECT_EQ(rigid, taken.size());
        // Three bursts beside their template, standing at the last three coins taken: reused in turn.
        std::vector<json> bursts;
        for (const json& o : d["objects"])
            if (o["path"] == "/CoinBurst" && o["active"] == true) bursts.push_back(o["position"]);
        ASSERT_EQ(bursts.size(), 3u);
        EXPECT_EQ(count(d, "/CoinBurst", false), 1) << "the template stays hidden";
        for (std::size_t i = taken.size() - 3; i < taken.size(); ++i)
            EXPECT_NE(std::find(bursts.begin(), bursts.end(), (*taken[i])["position"]), bursts.end()) << (*taken[i])["path"];

        // The bar: the share of the way from the start to the finish.
        const float fill = fieldsOf(d, "/Base/Canvas/ProgressCanvas/LevelBar/Fill", "Image")["fillAmount"];
        const float z = (*objectAt(d, "/Carrier"))["position"][2];
        const float finishZ = (*objectAt(d, std::string(kEnd) + "/Finish"))["position"][2];
        EXPECT_NEAR(fill, z / finishZ, 0.02);
        EXPECT_GT(fill, lastFill);
        lastFill = fill;
    }
}

TEST_F(LevelEndReplay, AFlightThatSinksOverTheGlowingPitsFails) {
    // The careful flight, with the finger left up from just before the pits.
    const json d = run(variant("win.txt", 1415, ""), 1700);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(fieldsOf(d, "/Base/Game", "GameManager")["page"], "GameOver");
    EXPECT_EQ(fieldsOf(d, std::string(kEnd) + "/Zones/Pit0", "LevelFailTrigger")["reacted"], 1) << "the pit, not the ground";
    EXPECT_EQ(fieldsOf(d, "/Base/Game", "Player")["level"], 1);
    EXPECT_EQ(fieldsOf(d, "/Base/Sounds/Win", "AudioSource")["plays"], 0);
}

TEST_F(LevelEndReplay, AnEarlyDropPaysItsBlockAndDiamondsLandingLaterAreKept) {
    // Released early in the glide: the drone drops onto a side block of the runway.
    const std::string early = variant("runway.txt", 1826, "1940 touch-up\n2300 touch-down @/Base/Canvas/WinPage/ContinueButton\n"
                                                          "2302 touch-up\n");
    const json landed = run(early, 2290);
    ASSERT_TRUE(landed.is_object());
    int paid = 0;
    for (int i = 0; objectAt(landed, std::string(kEnd) + "/Runway/Block" + std::to_string(i)); ++i) {
        const json b = fieldsOf(landed, std::string(kEnd) + "/Runway/Block" + std::to_string(i), "LevelEndingMultipl");
        if (b["hit"] == true) {
            EXPECT_EQ(paid, 0) << "one block pays";
            paid = b["multiPl"];
        }
    }
    ASSERT_GT(paid, 1);
    EXPECT_LT(paid, 10) << "a side block, not the closing one";
    // The level's coins at the landing times the block, shown; the diamonds that arrived after it
    // added one each to the level and the balance.
    const int shown = std::stoi(fieldsOf(landed, "/Base/Canvas/ProgressCanvas/LevelEndingCoins", "Text")["text"].get<std::string>());
    ASSERT_EQ(shown % paid, 0);
    const int atLanding = shown / paid;
    const int levelCoins = fieldsOf(landed, "/Base/Game", "GameManager")["currentLevelCoins"];
    EXPECT_GT(levelCoins, atLanding) << "some diamonds land after the drone";
    const int balance = fieldsOf(landed, "/Base/Game", "Player")["coins"];
    EXPECT_EQ(balance, levelCoins + (paid - 1) * atLanding);
    EXPECT_EQ(count(landed, "/Base/Canvas/WinPage/Reward/Diamond", false), 8) << "every diamond arrived";
    EXPECT_EQ(savedCoins(), balance) << "saved, late diamonds too";
    EXPECT_EQ(fieldsOf(landed, "/Base/Sounds/Win", "AudioSource")["plays"], 1) << "the jingle once";

    // Continue: the next scene of the rotation opens with the grown balance; so does a restart.
    std::filesystem::remove(prefs());
    const json next = run(early, 2600);
    ASSERT_TRUE(next.is_object());
    EXPECT_EQ(next["scene"], "cannon") << "Continue follows the scene rotation";
    EXPECT_EQ(fieldsOf(next, "/Base/Canvas/MenuUI/CoinCounter/CoinsText", "Text")["text"], std::to_string(balance));
    const json restarted = run(early, 5);
    EXPECT_EQ(fieldsOf(restarted, "/Base/Canvas/MenuUI/CoinCounter/CoinsText", "Text")["text"], std::to_string(balance));
}

TEST_F(LevelEndReplay, TheWinPageShowsThePlayersPlaceInItsGroup) {
    struct Case {
        int level;            // before the win
        int full;             // segments filled
        const char* current;  // the pictures of this group and the next
        const char* next;
        const char* flight;   // a careful flight that wins that level
    } const cases[] = {{1, 1, "rounded", "circle", "runway.txt"}, {3, 3, "rounded", "circle", "win_level3.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        startAtLevel(c.level);
        const json d = run(c.flight, 1950);
        ASSERT_TRUE(d.is_object());
        ASSERT_EQ(fieldsOf(d, "/Base/Game", "GameManager")["page"], "LevelWin");
        const std::string page = "/Base/Canvas/WinPage/Progress";
        for (int i = 0; i < 4; ++i) {
            const std::string segment = page + "/Segment" + std::to_string(i);
            EXPECT_EQ(fieldsOf(d, segment + "/Fill", "Image")["fillAmount"], i < c.full ? 1.0 : 0.0) << segment;
            EXPECT_EQ((*objectAt(d, page + "/Glow" + std::to_string(i)))["active"], i == c.full) << "the effect on the next";
        }
        EXPECT_EQ(fieldsOf(d, page + "/Level", "Text")["text"], "Level " + std::to_string(c.level + 1));
        EXPECT_EQ(fieldsOf(d, "/Carrier/Camera/CurrentPicture", "SpriteRenderer")["sprite"], c.current);
        EXPECT_EQ(fieldsOf(d, "/Carrier/Camera/NextPicture", "SpriteRenderer")["sprite"], c.next);
    }
}

}  // namespace
