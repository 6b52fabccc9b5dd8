// The level's end through the built game: a recorded flight picks up coins, crosses the finish,
// glides over the runway with the finger down and drops onto a block; the dump shows the
// pick-ups, the bar, the finish's effects, the runway in view with the glide's prompt, the
// landing paid as shown and saved, the win page and the reward diamonds after it, and Continue
// and a restart show the balance kept. Sweeps of the same flight lift the finger at every moment
// of the last seconds before the finish (a crash loses) and of the glide (each landing pays what
// it shows). The same flight cut short sinks into a fail zone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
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
        if (path.rfind(prefix, 0) == 0 && path.find('/', prefix.size()) == std::string::npos && o["active"] == active)
            ++n;
    }
    return n;
}

class LevelEndReplay : public ::testing::Test {
protected:
    // One run of the first scene: a timeline (a name under tests/hoops/data, or a path), the
    // frames to run and the preference file it plays on.
    struct Run {
        std::string timeline;
        int frames = 0;
        std::filesystem::path prefs;
        json dump;
    };

    std::string command(const Run& r) {
        const std::string input = r.timeline.find('/') == std::string::npos
                                      ? std::string(QF_SOURCE_DIR) + "/tests/hoops/data/" + r.timeline
                                      : r.timeline;
        return std::string("SDL_AUDIODRIVER=dummy ") + QF_GAME_BINARY + " --headless --scene 0 --data " +
               QF_SOURCE_DIR + " --input " + input + " --frames " + std::to_string(r.frames) + " --dump - --prefs " +
               r.prefs.string() + " --analytics " + r.prefs.string() + ".analytics 2>>" +
               (folder.path() / "stderr.txt").string();
    }

    // Runs them a few at a time, each on its own process.
    void runAll(std::vector<Run>& runs) {
        constexpr std::size_t kAtOnce = 4;
        for (std::size_t first = 0; first < runs.size(); first += kAtOnce) {
            std::vector<FILE*> pipes;
            for (std::size_t i = first; i < std::min(runs.size(), first + kAtOnce); ++i)
                pipes.push_back(popen(command(runs[i]).c_str(), "r"));
            for (std::size_t i = 0; i < pipes.size(); ++i) {
                std::string out;
                if (FILE* pipe = pipes[i]) {
                    char buffer[65536];
                    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
                    EXPECT_EQ(pclose(pipe), 0) << runs[first + i].timeline;
                }
                runs[first + i].dump = json::parse(out, nullptr, false);
            }
        }
    }

    // Runs the first scene with a timeline on the test's own preference file and reads the dump.
    json run(const std::string& timeline, int frames) {
        std::vector<Run> one{{timeline, frames, prefs(), {}}};
        runAll(one);
        return one[0].dump;
    }
    std::filesystem::path prefs() const { return folder.path() / "prefs.txt"; }
    std::filesystem::path freshPrefs() { return folder.path() / ("prefs-" + std::to_string(variants++) + ".txt"); }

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

    // The balance in a preference file, as the next run reads it.
    static int savedCoins(const std::filesystem::path& file) {
        std::ifstream in(file);
        for (std::string key; in >> key;) {
            if (key == "coins") {
                int v = -1;
                in >> v;
                return v;
            }
        }
        return -1;
    }
    int savedCoins() { return savedCoins(prefs()); }

    // A preference file at the given level, as a player who got there would have it.
    void startAtLevel(int level) {
        const std::string body = "quillfen-preferences 1\nlevel " + std::to_string(level) +
                                 "\ntutorialPlayed 1\n";  // as the careful flights were flown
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

constexpr const char* kLanding = "/Base/Canvas/Landing";

// The multiplier the runway's blocks paid, and how many of them did.
std::pair<int, int> blocksPaid(const json& dump) {
    int paid = 0, blocks = 0;
    for (int i = 0; objectAt(dump, std::string(kEnd) + "/Runway/Block" + std::to_string(i)); ++i) {
        const json b = fieldsOf(dump, std::string(kEnd) + "/Runway/Block" + std::to_string(i), "LevelEndingMultipl");
        if (b["hit"] == true) {
            paid = b["multiPl"];
            ++blocks;
        }
    }
    return {paid, blocks};
}

bool shownAt(const json& dump, const std::string& path) {
    const json* o = objectAt(dump, path);
    return o && (*o)["activeInHierarchy"] == true;
}

TEST_F(LevelEndReplay, CoinsTheFinishTheRunwayAndTheDiamondsPay) {
    // Just after the finish: won, the sparks playing, the bar full, coins taken on the way; the
    // runway in clear view, the page held back and the glide's prompt shown.
    const json finish = run("runway.txt", 1880);
    ASSERT_TRUE(finish.is_object());
    const json game = fieldsOf(finish, "/Base/Game", "GameManager");
    EXPECT_EQ(game["page"], "LevelWin");
    EXPECT_FALSE(shownAt(finish, "/Base/Canvas/WinPage")) << "nothing covers the runway";
    EXPECT_TRUE(shownAt(finish, std::string(kLanding) + "/GlidePrompt"));
    EXPECT_FALSE(shownAt(finish, std::string(kLanding) + "/Paid"));
    const json sparks = fieldsOf(finish, std::string(kEnd) + "/Finish/SparksL", "ParticleEmitter");
    EXPECT_EQ(sparks["playing"], true);
    EXPECT_GT(sparks["particleCount"].get<int>(), 0);
    EXPECT_GT(fieldsOf(finish, "/Base/Canvas/ProgressCanvas/LevelBar/Fill", "Image")["fillAmount"].get<float>(), 0.95f);
    const int taken = count(finish, std::string(kEnd) + "/Coins/Coin", false);
    EXPECT_GT(taken, 10) << "a careful flight passes most coins";
    const json collect = fieldsOf(finish, "/Carrier/Drone", "CoinsCollect");
    EXPECT_EQ(collect["collectPool"].size(), 3u) << "three bursts, reused in turn";
    EXPECT_EQ(fieldsOf(finish, "/Base/Sounds/Win", "AudioSource")["plays"], 1);

    // Just after the drop onto the closing block: x10 shown large with the level's coins times
    // ten, the chime, the page still held; the counter counting up to the saved balance.
    std::filesystem::remove(prefs());
    const json landing = run("runway.txt", 2215);
    ASSERT_TRUE(landing.is_object());
    EXPECT_EQ(blocksPaid(landing), std::make_pair(10, 1));
    EXPECT_FALSE(shownAt(landing, "/Base/Canvas/WinPage"));
    EXPECT_FALSE(shownAt(landing, std::string(kLanding) + "/GlidePrompt"));
    EXPECT_TRUE(shownAt(landing, std::string(kLanding) + "/Paid"));
    EXPECT_EQ(fieldsOf(landing, std::string(kLanding) + "/Paid/Multiplier", "Text")["text"], "x10");
    const int atLanding = fieldsOf(landing, "/Base/Game", "GameManager")["currentLevelCoins"];
    EXPECT_EQ(fieldsOf(landing, std::string(kLanding) + "/Paid/LevelEndingCoins", "Text")["text"],
              std::to_string(atLanding * 10));
    EXPECT_EQ(fieldsOf(landing, "/Base/Sounds/Multiply1", "AudioSource")["plays"], 1) << "the chime";
    EXPECT_EQ(landing["haptics"].back(), "success") << "the landing's pulse";
    EXPECT_EQ(savedCoins(), atLanding * 10) << "saved at the landing";
    const int counting =
        std::stoi(fieldsOf(landing, "/Base/Canvas/MenuUI/CoinCounter/CoinsText", "Text")["text"].get<std::string>());
    EXPECT_GT(counting, atLanding);
    EXPECT_LT(counting, atLanding * 10) << "counted up, not jumped";

    // The page after the landing, its diamonds all arrived, one coin each.
    std::filesystem::remove(prefs());
    const json landed = run("runway.txt", 2750);
    ASSERT_TRUE(landed.is_object());
    EXPECT_TRUE(shownAt(landed, "/Base/Canvas/WinPage"));
    EXPECT_FALSE(shownAt(landed, kLanding));
    EXPECT_EQ(fieldsOf(landed, std::string(kEnd) + "/Finish", "Meta")["glide"], "Landed");
    EXPECT_EQ(count(landed, "/Base/Canvas/WinPage/Reward/Diamond", false), 8) << "every diamond arrived";
    EXPECT_EQ(blocksPaid(landed), std::make_pair(10, 1));
    EXPECT_EQ(fieldsOf(landed, "/Base/Game", "GameManager")["currentLevelCoins"], atLanding + 8);
    EXPECT_EQ(fieldsOf(landed, "/Base/Game", "Player")["coins"], atLanding * 10 + 8);
    EXPECT_EQ(savedCoins(), atLanding * 10 + 8);
    EXPECT_EQ(fieldsOf(landed, "/Base/Canvas/MenuUI/CoinCounter/CoinsText", "Text")["text"],
              std::to_string(atLanding * 10 + 8));
    EXPECT_EQ(fieldsOf(landed, "/Base/Sounds/Win", "AudioSource")["plays"], 1) << "the jingle once";
    EXPECT_GT(fieldsOf(landed, "/Base/Game", "Player")["highscore"].get<int>(), 0)
        << "the level's score became the best";

    // A restart on the same preference file shows the grown balance.
    const json restarted = run("runway.txt", 5);
    EXPECT_EQ(fieldsOf(restarted, "/Base/Canvas/MenuUI/CoinCounter/CoinsText", "Text")["text"],
              std::to_string(atLanding * 10 + 8));
}

TEST_F(LevelEndReplay, CoinsOnTheRouteAreTakenOneByOneAndTheBarFollowsTheDrone) {
    const json menu = run("win.txt", 5);
    ASSERT_TRUE(menu.is_object());
    EXPECT_EQ(fieldsOf(menu, "/Base/Canvas/ProgressCanvas/LevelBar/Fill", "Image")["fillAmount"], 0.0)
        << "empty on the main menu";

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
            EXPECT_NE(std::find(bursts.begin(), bursts.end(), (*taken[i])["position"]), bursts.end())
                << (*taken[i])["path"];

        // The bar: the share of the way from the start to the finish.
        const float fill = fieldsOf(d, "/Base/Canvas/ProgressCanvas/LevelBar/Fill", "Image")["fillAmount"];
        const float z = (*objectAt(d, "/Carrier"))["position"][2];
        const float finishZ = (*objectAt(d, std::string(kEnd) + "/Finish"))["position"][2];
        EXPECT_NEAR(fill, z / finishZ, 0.02);
        EXPECT_GT(fill, lastFill);
        lastFill = fill;
    }
}

TEST_F(LevelEndReplay, AFlightThatSinksIntoAGlowingPitCrashesAsOnTheGroundAndTheFailurePageCollectsNothing) {
    // The careful flight, with the finger left up from just before the pits.
    const std::string sink = variant("win.txt", 1415, "");
    std::vector<Run> runs;
    for (const int frames : {1520, 1700}) runs.push_back({sink, frames, freshPrefs(), {}});
    runAll(runs);
    const json crashing = runs[0].dump;
    const json failed = runs[1].dump;
    ASSERT_TRUE(crashing.is_object() && failed.is_object());
    // In the pit: the crash plays out (the burst, slow motion) before the page, as on the ground.
    EXPECT_EQ(fieldsOf(crashing, std::string(kEnd) + "/Zones/Pit0", "LevelFailTrigger")["reacted"], 1)
        << "the pit, not the ground";
    const json drone = fieldsOf(crashing, "/Carrier/Drone", "DroneControl");
    EXPECT_EQ(drone["crashes"], 1);
    EXPECT_GT(drone["crashLeft"].get<float>(), 0) << "still playing out";
    EXPECT_EQ(fieldsOf(crashing, "/Base/Game", "GameManager")["page"], "Play");
    EXPECT_GT(fieldsOf(crashing, "/Carrier/Drone/Crash", "ParticleEmitter")["particleCount"].get<int>(), 0);

    // The failure page: lost, no best for a failed level, no score texts over its figures.
    EXPECT_EQ(fieldsOf(failed, "/Base/Game", "GameManager")["page"], "GameOver");
    EXPECT_EQ(fieldsOf(failed, "/Base/Game", "Player")["level"], 1);
    EXPECT_EQ(fieldsOf(failed, "/Base/Sounds/Win", "AudioSource")["plays"], 0);
    EXPECT_GT(fieldsOf(failed, "/Base/Game", "GameManager")["score"].get<int>(), 0);
    EXPECT_FALSE(shownAt(failed, "/Base/Canvas/MenuUI/NewHighScore"));
    EXPECT_EQ(fieldsOf(failed, "/Base/Game", "Player")["highscore"], 0);
    EXPECT_EQ(fieldsOf(failed, "/Base/Canvas/MenuUI/HighScore/HighScoreText", "Text")["text"], "0");
    for (const json& o : failed["objects"])
        if (o["path"].get<std::string>().rfind("/Base/Canvas/Scores/", 0) == 0) {
            EXPECT_FALSE(o["active"]) << "a text over the page";
        }
    // Nothing is picked up on the page, however long the drone hovers there: here, nor after a
    // crash on the ground whose drone hovers back up to a coin on the flight line.
    const std::string ground = variant("win.txt", 1100, "1101 touch-up\n");
    runs = {{sink, 1700, freshPrefs(), {}},
            {sink, 2100, freshPrefs(), {}},
            {ground, 1250, freshPrefs(), {}},
            {ground, 1700, freshPrefs(), {}}};
    runAll(runs);
    for (std::size_t i = 0; i < runs.size(); i += 2) {
        const json& onPage = runs[i].dump;
        const json& hovered = runs[i + 1].dump;
        SCOPED_TRACE(runs[i].timeline);
        ASSERT_EQ(fieldsOf(onPage, "/Base/Game", "GameManager")["page"], "GameOver");
        EXPECT_EQ(fieldsOf(hovered, "/Base/Game", "GameManager")["currentLevelCoins"],
                  fieldsOf(onPage, "/Base/Game", "GameManager")["currentLevelCoins"]);
        EXPECT_EQ(count(hovered, std::string(kEnd) + "/Coins/Coin", false),
                  count(onPage, std::string(kEnd) + "/Coins/Coin", false));
        EXPECT_EQ(savedCoins(runs[i + 1].prefs), fieldsOf(onPage, "/Base/Game", "Player")["coins"]);
    }
}

TEST_F(LevelEndReplay, ACrashInTheLastSecondsBeforeTheFinishLosesWhateverTheCarrierPassesAfter) {
    // runway.txt holds the finger from frame 1826 and crosses the finish at about 1845; a lift
    // up to about 1730 sinks the drone onto the ground before the line.
    std::vector<Run> runs;
    for (int moment = 1690; moment <= 1770; moment += 2)
        runs.push_back({variant("runway.txt", moment - 1, std::to_string(moment) + " touch-up\n"),
                        moment + 240,
                        freshPrefs(),
                        {}});
    runAll(runs);
    int crashes = 0, wins = 0;
    for (const Run& r : runs) {
        SCOPED_TRACE(r.timeline);
        ASSERT_TRUE(r.dump.is_object());
        const bool crashed = fieldsOf(r.dump, "/Carrier/Drone", "DroneControl")["crashes"] > 0;
        const std::string page = fieldsOf(r.dump, "/Base/Game", "GameManager")["page"];
        EXPECT_EQ(page, crashed ? "GameOver" : "LevelWin");
        crashes += crashed;
        wins += page == "LevelWin";
        if (crashed) {
            EXPECT_EQ(fieldsOf(r.dump, std::string(kEnd) + "/Finish", "Meta")["glide"], "None")
                << "no glide after a crash";
        }
    }
    EXPECT_GT(crashes, 5);
    EXPECT_GT(wins, 5) << "the sweep reaches past the last lift that crashes";
}

TEST_F(LevelEndReplay, EveryReleaseOfTheGlidePaysExactlyTheMultiplierShownAndSaved) {
    // runway.txt holds from frame 1826 through the finish; the glide runs 6.5 s.
    std::vector<Run> runs;
    for (int release = 1830; release <= 2250; release += 12)
        runs.push_back(
            {variant("runway.txt", 1826, std::to_string(release) + " touch-up\n"), release + 700, freshPrefs(), {}});
    runAll(runs);
    std::set<int> seen;
    for (const Run& r : runs) {
        SCOPED_TRACE(r.timeline);
        ASSERT_TRUE(r.dump.is_object());
        const json game = fieldsOf(r.dump, "/Base/Game", "GameManager");
        ASSERT_EQ(game["landingPaid"], true);
        const int paid = game["landed"];
        seen.insert(paid);
        // One block paid it, or none for a landing beside the blocks, which pays x1.
        EXPECT_EQ(blocksPaid(r.dump), paid == 1 ? std::make_pair(0, 0) : std::make_pair(paid, 1));
        EXPECT_EQ(fieldsOf(r.dump, std::string(kLanding) + "/Paid/Multiplier", "Text")["text"],
                  "x" + std::to_string(paid));
        const int shown = std::stoi(
            fieldsOf(r.dump, std::string(kLanding) + "/Paid/LevelEndingCoins", "Text")["text"].get<std::string>());
        ASSERT_EQ(shown % paid, 0);
        const int atLanding = shown / paid;
        const int levelCoins = game["currentLevelCoins"];
        EXPECT_EQ(levelCoins, atLanding + 8) << "the eight reward diamonds after the landing";
        const int balance = fieldsOf(r.dump, "/Base/Game", "Player")["coins"];
        EXPECT_EQ(balance, levelCoins + (paid - 1) * atLanding);
        EXPECT_EQ(savedCoins(r.prefs), balance);
        EXPECT_EQ(fieldsOf(r.dump, "/Base/Canvas/MenuUI/CoinCounter/CoinsText", "Text")["text"],
                  std::to_string(balance));
    }
    // The ladder rises along the runway: every step is reached by some release.
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 5, 6, 10}));
}

TEST_F(LevelEndReplay, ContinueAtTheFirstFrameOfTheWinPageStillSavesEveryCoin) {
    // The reference: the same landing left to play out, every diamond arrived.
    const json full = run("runway.txt", 2750);
    ASSERT_TRUE(full.is_object());
    const int balance = fieldsOf(full, "/Base/Game", "Player")["coins"];
    // The first frame the page shows, searched between the landing and the end of the reference.
    int hidden = 2160, shown = 2750;
    while (shown - hidden > 1) {
        const int mid = (hidden + shown) / 2;
        std::filesystem::remove(prefs());
        const json d = run("runway.txt", mid);
        (shownAt(d, "/Base/Canvas/WinPage") ? shown : hidden) = mid;
    }
    const int shownFrom = shown;
    std::filesystem::remove(prefs());
    const std::string early = variant("runway.txt", 99999,
                                      std::to_string(shownFrom) + " touch-down @/Base/Canvas/WinPage/ContinueButton\n" +
                                          std::to_string(shownFrom + 1) + " touch-up\n");
    const json leaving = run(early, shownFrom + 3);
    ASSERT_TRUE(leaving.is_object());
    EXPECT_EQ(savedCoins(), balance) << "the level's coins, the landing and the diamonds";
    EXPECT_EQ(fieldsOf(leaving, "/Base/Game", "GameManager")["currentLevelCoins"],
              fieldsOf(full, "/Base/Game", "GameManager")["currentLevelCoins"]);
    EXPECT_EQ(fieldsOf(leaving, "/Base/Canvas/MenuUI/CoinCounter/CoinsText", "Text")["text"], std::to_string(balance))
        << "shown at once";

    // The next scene of the rotation opens with that balance; so does a restart.
    std::filesystem::remove(prefs());
    const json next = run(early, shownFrom + 300);
    ASSERT_TRUE(next.is_object());
    EXPECT_EQ(next["scene"], "cannon") << "Continue follows the scene rotation";
    EXPECT_EQ(fieldsOf(next, "/Base/Canvas/MenuUI/CoinCounter/CoinsText", "Text")["text"], std::to_string(balance));
    const json restarted = run(early, 5);
    EXPECT_EQ(fieldsOf(restarted, "/Base/Canvas/MenuUI/CoinCounter/CoinsText", "Text")["text"],
              std::to_string(balance));
}

TEST_F(LevelEndReplay, TheWinPageShowsThePlayersPlaceInItsGroup) {
    struct Case {
        int level;            // before the win
        int full;             // segments filled
        const char* current;  // the pictures of this group and the next
        const char* next;
        const char* flight;  // a careful flight that wins that level
    } const cases[] = {{1, 1, "rounded", "circle", "runway.txt"}, {3, 3, "rounded", "circle", "win_level3.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        startAtLevel(c.level);
        const json d = run(c.flight, 2400);
        ASSERT_TRUE(d.is_object());
        ASSERT_EQ(fieldsOf(d, "/Base/Game", "GameManager")["page"], "LevelWin");
        const std::string page = "/Base/Canvas/WinPage/Progress";
        for (int i = 0; i < 4; ++i) {
            const std::string segment = page + "/Segment" + std::to_string(i);
            EXPECT_EQ(fieldsOf(d, segment + "/Fill", "Image")["fillAmount"], i < c.full ? 1.0 : 0.0) << segment;
            EXPECT_EQ((*objectAt(d, page + "/Glow" + std::to_string(i)))["active"], i == c.full)
                << "the effect on the next";
        }
        EXPECT_EQ(fieldsOf(d, page + "/Level", "Text")["text"], "Level " + std::to_string(c.level + 1));
        EXPECT_EQ(fieldsOf(d, "/Carrier/Camera/CurrentPicture", "SpriteRenderer")["sprite"], c.current);
        EXPECT_EQ(fieldsOf(d, "/Carrier/Camera/NextPicture", "SpriteRenderer")["sprite"], c.next);
    }
}

}  // namespace
