// The built game plays the character scenes headless from recorded input; the dump shows
// where the characters, the stick, the ragdoll and the snake's parts ended up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "../support/temp_folder.hpp"
#include "platform/store/preference_store.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each replay starts the game as a separate process, lets it play a timeline for a given number of
// frames and parses the JSON dump it prints. A dump shows one moment, so a test that needs several
// runs the same timeline again from the start with other frame counts and compares the dumps. The
// preference and analytics files in the test's temporary folder are the state that passes between
// replays: writeLevel prepares the first for a replay with keepPrefs, and levelEndFrame reads the
// second after one.
class CharacterReplayTest : public ::testing::Test {
protected:
    void SetUp() override { dir = qf::testing_support::uniqueTempFolder("quillfen-chars"); }
    void TearDown() override { fs::remove_all(dir); }

    // Runs a scene at 1080x1920 (one canvas unit a pixel) with a timeline; the dump after `frames`.
    // With keepPrefs the preference file of the previous replay is played on (a later level).
    // A timeline given as an absolute path is read from there (one written by the test).
    json replay(const std::string& scene, const std::string& timeline, int frames, bool keepPrefs = false,
                const std::string& screen = "1080x1920") {
        // A plain name is looked up among the recorded timelines in the source tree; a path from
        // shifted begins with a slash and is used as it is.
        const std::string path =
            timeline.starts_with("/") ? timeline : std::string(QF_SOURCE_DIR) + "/tests/characters/data/" + timeline;
        // Standard output has to carry the dump alone, so the error stream goes to a file. The
        // dummy audio driver lets the game run without a sound device. A shell splits this line at
        // spaces, so each argument has to be a single word.
        const std::string command = std::string("SDL_AUDIODRIVER=dummy ") + QF_GAME_BINARY + " --headless --screen " +
                                    screen + " --scene " + scene + " --data " + QF_SOURCE_DIR + " --input " + path +
                                    " --frames " + std::to_string(frames) + " --dump - --prefs " +
                                    (dir / "prefs.txt").string() + " --analytics " +
                                    (dir / "analytics.jsonl").string() + " 2>" + (dir / "stderr.txt").string();
        // Without keepPrefs the run begins with no saved progress. A file from writeLevel would be
        // deleted here too, so its callers pass true. Removing a file that is not there is no
        // error.
        if (!keepPrefs) fs::remove(dir / "prefs.txt");
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[65536];
            // A pipe may hand over less than a full buffer, so exactly the n bytes read are
            // appended until a read returns 0.
            for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
            // pclose waits for the game to finish and returns its status, so a crash or an error
            // exit fails the test even if a dump was printed.
            EXPECT_EQ(pclose(pipe), 0) << command;
        }
        // With exceptions turned off, broken or empty output gives a discarded value, and the
        // failure can then show the command to run by hand.
        json dump = json::parse(out, nullptr, false);
        EXPECT_FALSE(dump.is_discarded()) << command;
        return dump;
    }
    // The result refers into the dump, so the dump has to outlive it.
    static const json& object(const json& dump, const std::string& path) {
        for (const json& o : dump["objects"])
            if (o["path"] == path) return o;
        // Static, because a reference to it is returned when the path is not found.
        static const json none = json::object();
        ADD_FAILURE() << "no object " << path;
        return none;
    }
    // Unlike object, this records no failure, so a test can use it to state that something is
    // absent.
    static bool exists(const json& dump, const std::string& path) {
        for (const json& o : dump["objects"])
            if (o["path"] == path) return true;
        return false;
    }
    // Returns a copy of the fields of the first component of that type. An object without a
    // component list counts as having none, which ends in the recorded failure below.
    static json fields(const json& dump, const std::string& path, const std::string& type) {
        for (const json& c : object(dump, path).value("components", json::array()))
            if (c["type"] == type) return c["fields"];
        ADD_FAILURE() << "no " << type << " at " << path;
        return json::object();
    }
    // Axis 0, 1 and 2 stand for x, y and z; the path must be in the dump.
    static float at(const json& dump, const std::string& path, int axis) {
        return object(dump, path)["position"][axis];
    }
    // This is the state within the hierarchy, so an object under a switched-off parent counts as
    // inactive even if it is on itself.
    static bool active(const json& dump, const std::string& path) {
        return object(dump, path)["activeInHierarchy"] == true;
    }

    // A copy of a recorded timeline with every frame later by `frames` (longer on the menu) and
    // every position scaled by `scale` (a smaller screen).
    std::string shifted(const std::string& timeline, int frames, float scale = 1) {
        std::ifstream in(std::string(QF_SOURCE_DIR) + "/tests/characters/data/" + timeline);
        const fs::path out = dir / ("shifted_" + std::to_string(frames) + "_" + timeline);
        std::ofstream copy(out);
        for (std::string line; std::getline(in, line);) {
            // Blank lines and comment lines carry no event and are left out of the copy.
            if (line.empty() || line[0] == '#') continue;
            std::istringstream words(line);
            int frame = 0;
            std::string event, x, y;
            words >> frame >> event >> x >> y;
            // With frames 300 and scale 0.5, a touch event in frame 20 at 540 400 becomes one in
            // frame 320 at 270 200. Touch events without a position, arguments that begin with @
            // and those of other events keep their text.
            copy << frame + frames << ' ' << event;
            if (event.starts_with("touch-") && !x.empty() && x[0] != '@')
                copy << ' ' << std::lround(std::stof(x) * scale) << ' ' << std::lround(std::stof(y) * scale);
            else if (!x.empty())
                copy << ' ' << x;
            copy << '\n';
        }
        return out.string();
    }
    // A preference file that opens the game on the given level, for a replay with keepPrefs.
    void writeLevel(int level) {
        // The checksum is taken over exactly this text, header line included, so any change to the
        // body has to happen before it is computed. The 4 in the closing line equals the number of
        // entries here.
        const std::string body =
            "quillfen-preferences 1\namountOfShots 3\ncoins 0\nhighscore 0\nlevel " + std::to_string(level) + "\n";
        // Sixteen hexadecimal digits and the terminating zero.
        char sum[17];
        std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(qf::preferenceChecksum(body)));
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a replay starts the game.
        std::ofstream(dir / "prefs.txt") << body << "end 4 " << sum << "\n";
    }
    // The frame in which the last replay's level ended, from its analytics; 0 when it did not.
    int levelEndFrame() const {
        std::ifstream in(dir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            const json e = json::parse(line, nullptr, false);
            // The event's time is in seconds; at 60 frames a second 6.65 becomes frame 399.
            // Rounding keeps a value such as 398.9999 from falling to the frame before.
            if (!e.is_discarded() && e["event"] == "levelEnd")
                return static_cast<int>(std::lround(e["time"].get<double>() * 60));
        }
        return 0;
    }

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

    // The same timeline is cut at two moments after the finger lifts. At the held speed of 2.5 the
    // runner would cover about 1.7 units in these 40 frames, far more than the 0.1 allowed.
    const json lifted = replay("runner", "runner_release.txt", 80);
    const json later = replay("runner", "runner_release.txt", 120);
    EXPECT_FALSE(active(later, "/StickCanvas/Stick/Ring"));
    EXPECT_EQ(fields(later, "/StickCanvas/Stick", "FloatingJoystick")["input"], json::parse("[0.0, 0.0]"));
    EXPECT_NEAR(at(later, "/Runner", 2), at(lifted, "/Runner", 2), 0.1f) << "stopped";
}

TEST_F(CharacterReplayTest, TheRunnerPushesFailsIntoARagdollAndRetryBringsItBack) {
    const json failed = replay("runner", "runner_retry.txt", 300);
    EXPECT_GT(at(failed, "/Runner", 2), 7.5f) << "over the low step at z 6";
    EXPECT_GT(at(failed, "/Course1/Box1", 2), 10.5f) << "the box in the way was pushed";
    EXPECT_EQ(fields(failed, "/Base/Game", "GameManager")["gameOver"], true);
    EXPECT_FALSE(active(failed, "/Runner"));
    // Asserted, because the checks below read the ragdoll's parts.
    ASSERT_TRUE(exists(failed, "/Ragdoll/Hips"));
    EXPECT_TRUE(active(failed, "/Ragdoll"));
    // The runner is switched off but still listed in the dump, so its own head gives the height
    // from which the ragdoll fell.
    EXPECT_LT(at(failed, "/Ragdoll/Head", 1), at(failed, "/Runner/Figure/Head", 1) - 0.5f) << "collapsed under gravity";

    // Forty frames further on in the same timeline, after the retry: the ragdoll is gone and the
    // runner stands at its start.
    const json retried = replay("runner", "runner_retry.txt", 340);
    EXPECT_FALSE(exists(retried, "/Ragdoll"));
    EXPECT_TRUE(active(retried, "/Runner"));
    EXPECT_NEAR(at(retried, "/Runner", 2), 0, 1e-3) << "back at the start";
}

TEST_F(CharacterReplayTest, TheRunnersLandingOnTheRunwayMultipliesTheSavedCoins) {
    const auto shown = [](const json& dump, const std::string& path) {
        return object(dump, path)["activeInHierarchy"] == true;
    };
    // Gliding over the runway: the blocks lie where they were laid, in view, the page held back.
    const json gliding = replay("runner", "runner_land.txt", 600);
    EXPECT_EQ(fields(gliding, "/Finish", "Meta")["glide"], "Gliding");
    EXPECT_FALSE(shown(gliding, "/Base/Canvas/WinPage"));
    EXPECT_TRUE(shown(gliding, "/Base/Canvas/Landing/GlidePrompt"));
    // Blocks are numbered from 0 without a gap, so the first missing number ends the loop and the
    // test need not know how many there are.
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
    // With no coins collected, the products below would be 0 and would prove nothing about the
    // multiplier.
    ASSERT_GT(levelCoins, 0);
    // The replay began without a preference file, so the total is this level's payout alone: 7
    // coins would become 70.
    EXPECT_EQ(fields(landed, "/Base/Game", "Player")["coins"], levelCoins * 10);
    EXPECT_EQ(landed["store"]["coins"], levelCoins * 10) << "saved";
    EXPECT_EQ(fields(landed, "/Base/Canvas/Landing/Paid/Multiplier", "Text")["text"], "x10");
    EXPECT_TRUE(shown(landed, "/Base/Canvas/WinPage"));
}

TEST_F(CharacterReplayTest, AGentlePushClimbsEveryStepOfEveryCourseAndAWallStaysOutside) {
    // The far edge of each course's last step, a capsule's radius on; at a fifth of full speed.
    struct Course {
        int level;
        float pastLastStep;
        int frames;
    };
    // A fifth of full speed 5 is one unit a second, so 560 frames give at most about 9.3 units,
    // enough to pass z 7.1 on the first course. The longer courses get more frames for the same
    // reason.
    for (const Course& c :
         {Course{1, 6.75f + 0.35f, 560}, Course{2, 11.75f + 0.35f, 860}, Course{3, 12.75f + 0.35f, 920}}) {
        writeLevel(c.level);
        const json slow = replay("runner", "runner_slow.txt", c.frames, true);
        EXPECT_NEAR(fields(slow, "/StickCanvas/Stick", "FloatingJoystick")["Vertical"].get<float>(), 0.2f, 1e-4);
        EXPECT_GT(at(slow, "/Runner", 2), c.pastLastStep) << "course " << c.level;
        // At least one climb must be counted, so that getting past the steps some other way does
        // not pass for climbing them.
        EXPECT_GT(fields(slow, "/Runner", "StairClimb")["climbs"].get<int>(), 0) << "course " << c.level;
        EXPECT_EQ(fields(slow, "/Base/Game", "GameManager")["page"], "Play") << "course " << c.level;
    }

    // Pressed into the wall at z 12 (its near face at 11.5) for two seconds and more.
    const json pressed = replay("runner", "runner_wall.txt", 52 + 120 + 150);
    EXPECT_NEAR(at(pressed, "/Runner", 0), 3, 0.2f) << "in front of the wall";
    // The capsule's radius is 0.35, so its centre can come no nearer than 11.5 - 0.35 = 11.15.
    // Together with the next check this leaves a window from 11.10 to 11.16.
    EXPECT_LE(at(pressed, "/Runner", 2), 11.5f - 0.35f + 0.01f) << "the capsule outside the wall";
    EXPECT_GT(at(pressed, "/Runner", 2), 11.5f - 0.35f - 0.05f) << "against it";
    EXPECT_NEAR(at(pressed, "/Runner", 1), 0.7f, 0.02f) << "and not up it";
}

TEST_F(CharacterReplayTest, AFlickUpOfTheSteeringFingerJumpsAndASteadyPushDoesNot) {
    // Frame 59 is taken as the standing height, before the flick.
    const json before = replay("runner", "runner_flick.txt", 59);
    const json up = replay("runner", "runner_flick.txt", 80);
    EXPECT_EQ(fields(up, "/StickCanvas/Stick", "FloatingJoystick")["flicks"], 1);
    EXPECT_GT(at(up, "/Runner", 1) - at(before, "/Runner", 1), 1) << "in the air";
    const json landed = replay("runner", "runner_flick.txt", 160);
    EXPECT_NEAR(at(landed, "/Runner", 1), at(before, "/Runner", 1), 0.1f) << "and down again";
    EXPECT_NEAR(fields(landed, "/StickCanvas/Stick", "FloatingJoystick")["Vertical"].get<float>(), 0.2f, 1e-4)
        << "still steering";

    // The counterpart: the stick reaches full deflection too, but slowly enough that no flick is
    // counted and the runner stays at its standing height.
    const json ahead = replay("runner", "runner_ahead.txt", 120);
    EXPECT_EQ(fields(ahead, "/StickCanvas/Stick", "FloatingJoystick")["flicks"], 0)
        << "a full push over a tenth of a second";
    EXPECT_NEAR(at(ahead, "/Runner", 1), 0.7f, 0.05f);
}

TEST_F(CharacterReplayTest, ASidewaysDeathsRagdollStartsInTheRunnersPoseAndMotion) {
    // Run off the right side: the level ends in the fail zone below, with Retry on offer.
    const json fallen = replay("runner", "runner_side.txt", 400);
    EXPECT_EQ(fields(fallen, "/Base/Game", "GameManager")["page"], "GameOver");
    // This has to be read before the next replay, since the analytics belong to the run just made.
    const int failed = levelEndFrame();
    ASSERT_GT(failed, 0);

    // Playing the same input again for exactly that many frames shows the ragdoll as it appears,
    // before gravity has had time to pull it out of the pose.
    const json posed = replay("runner", "runner_side.txt", failed);
    ASSERT_TRUE(exists(posed, "/Ragdoll/Hips"));
    for (const char* bone : {"Hips", "Chest", "Head", "ArmL", "ArmR", "LegL", "LegR"}) {
        const json& own = object(posed, std::string("/Runner/Figure/") + bone);
        const json& copy = object(posed, std::string("/Ragdoll/") + bone);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(copy["position"][axis].get<float>(), own["position"][axis].get<float>(), 0.05f)
                << bone << " axis " << axis;
        EXPECT_EQ(copy["euler"], own["euler"]) << bone;
        const json body = fields(posed, std::string("/Ragdoll/") + bone, "RigidBody");
        // The runner's full speed is 5, so more than 4 along x means the bone took over the motion
        // instead of starting at rest.
        EXPECT_GT(body["velocity"][0].get<float>(), 4) << bone << " carries on to the right";
    }
}

TEST_F(CharacterReplayTest, EachCourseIsWonWithAPauseAndLostWithout) {
    const auto page = [](const json& dump) { return fields(dump, "/Base/Game", "GameManager")["page"]; };
    const auto level = [](const json& dump) { return fields(dump, "/Base/Game", "Player")["level"]; };
    struct Course {
        int level;
        const char* won;
    };
    for (const Course& c :
         {Course{1, "runner_win.txt"}, Course{2, "runner_win_2.txt"}, Course{3, "runner_win_3.txt"}}) {
        writeLevel(c.level);
        // The same straight run is used on each course, so none of them can be won by merely
        // pushing ahead.
        const json lost = replay("runner", "runner_ahead.txt", 800, true);
        EXPECT_EQ(page(lost), "GameOver") << "course " << c.level << " straight ahead";
        EXPECT_EQ(level(lost), c.level);
        // The lost replay played on the same preference file, so the level is written afresh to
        // give the second run a known start.
        writeLevel(c.level);
        const json won = replay("runner", c.won, 800, true);
        EXPECT_EQ(page(won), "LevelWin") << "course " << c.level;
        EXPECT_GT(at(won, "/Runner", 2), 30);
        // A win moves the player on to the next level, while the loss above left the level as it
        // was.
        EXPECT_EQ(level(won), c.level + 1);
    }
}

TEST_F(CharacterReplayTest, TheSnakeSettlesOnItsTargetSnapsBackOnAPressAndTheArmStopsAtItsLimit) {
    const json settled = replay("snake", "snake.txt", 119);
    // Eight parts leave seven gaps over a length of 9, so part 1 lies at about 1.29 and part 7 at
    // 9, where the target is.
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(at(settled, "/Parts/Part" + std::to_string(i), 2), 9.f * i / 7, 1e-3) << "part " << i;
    EXPECT_NEAR(at(settled, "/Parts/Part7", 2), at(settled, "/Arm/Target", 2), 1e-3);

    const json pressed = replay("snake", "snake.txt", 122);
    // Three frames after the settled dump the tip has to be below z 7, more than 2 units back from
    // the target.
    EXPECT_LT(at(pressed, "/Parts/Part7", 2), 9.f * 7 / 7 - 2) << "the tip snapped back towards the root";

    const json dragged = replay("snake", "snake.txt", 200);
    // Compared without a tolerance: a clamp gives the limit itself, not a value close to it.
    EXPECT_EQ(at(dragged, "/Arm", 0), 3) << "exactly on maxLimit";
}

TEST_F(CharacterReplayTest, EachSnakeLevelIsWonByATimelyStrikeAndLostByAnEarlyOneWhateverTheTimeOnTheMenu) {
    const auto page = [](const json& dump) { return fields(dump, "/Base/Game", "GameManager")["page"]; };
    // The second value keeps the menu open for five seconds more. The timeline and the frame count
    // shift by the same amount, so the time in play is equal and a result that hung on the time
    // since launch would differ.
    for (int level = 1; level <= 3; ++level)
        for (const int menu : {0, 300}) {
            writeLevel(level);
            const json won = replay("snake", shifted("snake_win.txt", menu), menu + 300, true);
            EXPECT_EQ(page(won), "LevelWin") << "level " << level << ", " << menu << " frames on the menu";
            EXPECT_EQ(fields(won, "/Snake", "SnakeParts")["strikes"], 1) << "the drag did not strike, the tap did";
            EXPECT_NEAR(at(won, "/Arm", 0), -1, 0.1f) << "180 canvas units of drag: a unit";
            // The win has moved the saved level on, so it is set back before the losing run.
            writeLevel(level);
            const json lost = replay("snake", shifted("snake_loss.txt", menu), menu + 900, true);
            EXPECT_EQ(page(lost), "GameOver") << "level " << level << ", " << menu << " frames on the menu";
        }
}

TEST_F(CharacterReplayTest, TheSnakeArmSlidesAsFarOnASmallScreen) {
    // Positions and screen are both halved, so a drag of 180 pixels becomes one of 90 and has to
    // slide the arm just as far.
    const json small = replay("snake", shifted("snake_win.txt", 0, 0.5f), 60, false, "540x960");
    EXPECT_NEAR(at(small, "/Arm", 0), -1, 0.1f) << "half the pixels of the big screen: the same canvas units";
}

TEST_F(CharacterReplayTest, TheYardIsWonByShovingEveryBoxOntoThePadAndLostOffTheEdgeOrByTheClock) {
    const auto page = [](const json& dump) { return fields(dump, "/Base/Game", "GameManager")["page"]; };
    const json won = replay("keyboard", "yard_win.txt", 900);
    EXPECT_EQ(page(won), "LevelWin");
    EXPECT_EQ(fields(won, "/Yard1", "YardGoal")["onPad"], 3);
    EXPECT_EQ(fields(won, "/Base/Game", "GameManager")["currentLevelCoins"], 3) << "a coin a box";
    EXPECT_GT(fields(won, "/Yard1", "YardGoal")["timeLeft"].get<float>(), 5) << "the clock stopped with time to spare";

    const json off = replay("keyboard", "yard_off.txt", 300);
    EXPECT_EQ(page(off), "GameOver") << "walked off the edge";

    // Standing about: the clock of 30 seconds runs out; the menu's time does not count.
    const json idle = replay("keyboard", "yard_idle.txt", 10 + 60 * 30);
    EXPECT_EQ(page(idle), "Play") << "the clock still runs";
    const json late = replay("keyboard", "yard_idle.txt", 20 + 60 * 30);
    EXPECT_EQ(page(late), "GameOver") << "the clock ran out";
    EXPECT_EQ(fields(late, "/Yard1", "YardGoal")["timeLeft"], 0.0);
}

TEST_F(CharacterReplayTest, ArrowsSpaceAndShiftWalkJumpAndDashTheKeyboardCharacter) {
    const json before = replay("keyboard", "keyboard.txt", 99);
    // Forty frames after the standing height was taken, the jump is at its top.
    const json peak = replay("keyboard", "keyboard.txt", 139);
    EXPECT_NEAR(at(peak, "/Walker", 1) - at(before, "/Walker", 1), 2, 0.1) << "JumpHeight 2";

    const json dashed = replay("keyboard", "keyboard.txt", 260);
    EXPECT_GT(at(dashed, "/Walker", 2) - at(before, "/Walker", 2), 0.5f) << "a dash forward";

    // Measured from the end of the dash, so that only the walk counts towards the distance along
    // x.
    const json walked = replay("keyboard", "keyboard.txt", 380);
    EXPECT_GT(at(walked, "/Walker", 0) - at(dashed, "/Walker", 0), 3) << "a second of walking right";
}

TEST_F(CharacterReplayTest, FlicksDashTheYardsCharacterAndASlowDragDoesNot) {
    const json before = replay("keyboard", "keyboard_swipe.txt", 59);
    const json right = replay("keyboard", "keyboard_swipe.txt", 140);
    EXPECT_NEAR(at(right, "/Walker", 0) - at(before, "/Walker", 0), 4, 0.3) << "a flick right: DashDistance 4";
    // Measured from where the first dash ended, so each flick is checked for its own 4 units.
    const json forward = replay("keyboard", "keyboard_swipe.txt", 230);
    EXPECT_NEAR(at(forward, "/Walker", 2) - at(right, "/Walker", 2), 4, 0.3) << "up the screen is forward";
    const json dragged = replay("keyboard", "keyboard_swipe.txt", 300);
    EXPECT_NEAR(at(dragged, "/Walker", 0), at(forward, "/Walker", 0), 0.01) << "6 pixels a frame is not a flick";
    // Two flicks and two dashes: the slow drag added none.
    EXPECT_EQ(fields(dragged, "/Walker", "SwipeDash")["dashes"], 2);
}

}  // namespace
