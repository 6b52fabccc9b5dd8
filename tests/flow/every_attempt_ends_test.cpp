// Every attempt ends on a page: each scene of the build list is played through the built game
// with inputs held in each direction and with random timelines, and the level must end (won or
// lost, so a page with its buttons is up) within a bounded time of play.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kStartFrame = 10;
// Ninety seconds of play: the longest level (a hoop route) takes about forty.
constexpr int kBoundFrames = kStartFrame + 90 * 60;

// The build list's scenes by name. The two plain flow scenes carry no play mode (nothing in them
// can end a level): they are the flow tests' fixtures, not levels a player is sent to.
std::vector<std::string> levelScenes() {
    std::ifstream in(std::string(QF_SOURCE_DIR) + "/scenes/project.json");
    const json project = json::parse(in, nullptr, false);
    std::vector<std::string> names;
    if (project.is_discarded()) return names;
    for (const json& file : project["buildScenes"]) {
        const std::string name = fs::path(file.get<std::string>()).stem().string();
        if (name != "flow_a" && name != "flow_b") names.push_back(name);
    }
    return names;
}

struct Direction {
    const char* name;
    int dx, dy;  // canvas units (the 1080 x 1920 screen is one a pixel), y up
    const char* key;
};
constexpr Direction kDirections[] = {
    {"up", 0, 1, "up"}, {"down", 0, -1, "down"}, {"left", -1, 0, "left"}, {"right", 1, 0, "right"}};

// The finger goes down, drags 300 units that way over ten frames and holds for two seconds, then
// lifts and comes back half a second later, again and again; the arrow key that way is held
// throughout. The first touch starts the level.
std::string heldTimeline(const Direction& d) {
    std::ostringstream t;
    t << kStartFrame << " key-down " << d.key << '\n';
    for (int at = kStartFrame; at < kBoundFrames; at += 150) {
        t << at << " touch-down 540 700\n";
        for (int i = 1; i <= 10; ++i)
            t << at + i << " touch-move " << 540 + d.dx * 30 * i << ' ' << 700 + d.dy * 30 * i << '\n';
        t << at + 120 << " touch-up\n";
    }
    return t.str();
}

// Touches anywhere on the screen, taps, drags and holds of random length, and random presses of
// the arrows, space and shift, all through the bound.
std::string randomTimeline(unsigned seed) {
    std::mt19937 rng(seed);
    const auto uniform = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    static constexpr const char* kKeys[] = {"up", "down", "left", "right", "space", "leftshift"};
    std::ostringstream t;
    t << kStartFrame << " touch-down 540 700\n" << kStartFrame + 3 << " touch-up\n";
    for (int at = kStartFrame + 10; at < kBoundFrames;) {
        int x = uniform(0, 1079), y = uniform(0, 1919);
        t << at << " touch-down " << x << ' ' << y << '\n';
        const int moves = uniform(0, 40);
        for (int i = 1; i <= moves; ++i) {
            x = std::clamp(x + uniform(-40, 40), 0, 1079);
            y = std::clamp(y + uniform(-40, 40), 0, 1919);
            t << at + i << " touch-move " << x << ' ' << y << '\n';
        }
        const int held = moves + uniform(1, 90);
        t << at + held << " touch-up\n";
        const char* key = kKeys[uniform(0, 5)];
        t << at + held + 1 << " key-down " << key << '\n'
          << at + held + 1 + uniform(1, 60) << " key-up " << key << '\n';
        at += held + 1 + 61 + uniform(0, 30);
    }
    return t.str();
}

class EveryAttemptEnds : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { dir = qf::testing_support::uniqueTempFolder("quillfen-ends"); }
    void TearDown() override { fs::remove_all(dir); }

    // Plays the timeline from a fresh start; the second of play at which the level ended, or a
    // negative number when it did not end within the bound.
    double secondsToAPage(const std::string& timeline) {
        const fs::path input = dir / "timeline.txt";
        std::ofstream(input) << timeline;
        fs::remove(dir / "prefs.txt");
        fs::remove(dir / "analytics.jsonl");
        const std::string command =
            std::string("SDL_AUDIODRIVER=dummy ") + QF_GAME_BINARY + " --headless --screen 1080x1920 --scene " +
            GetParam() + " --data " + QF_SOURCE_DIR + " --input " + input.string() + " --frames " +
            std::to_string(kBoundFrames) + " --prefs " + (dir / "prefs.txt").string() + " --analytics " +
            (dir / "analytics.jsonl").string() + " >/dev/null 2>" + (dir / "stderr.txt").string();
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(dir / "analytics.jsonl");
        double started = -1;
        for (std::string line; std::getline(in, line);) {
            const json e = json::parse(line, nullptr, false);
            if (e.is_discarded()) continue;
            if (e["event"] == "levelStart") started = e["time"].get<double>();
            if (e["event"] == "levelEnd" && started >= 0) return e["time"].get<double>() - started;
        }
        return -1;
    }

    fs::path dir;
};

TEST_P(EveryAttemptEnds, WithInputsHeldInEachDirection) {
    for (const Direction& d : kDirections) EXPECT_GE(secondsToAPage(heldTimeline(d)), 0) << "held " << d.name;
}

TEST_P(EveryAttemptEnds, WithRandomTimelines) {
    for (const unsigned seed : {1u, 2u, 3u}) EXPECT_GE(secondsToAPage(randomTimeline(seed)), 0) << "seed " << seed;
}

INSTANTIATE_TEST_SUITE_P(BuildList, EveryAttemptEnds, ::testing::ValuesIn(levelScenes()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
