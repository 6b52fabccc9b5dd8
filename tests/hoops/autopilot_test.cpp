// A careful pilot flies every hoop-flight level from the main menu to the win page. It sees
// what the screen shows (the drone, the rings and the blocks ahead) and reacts to the drone as
// it looked a tenth of a second ago, the way a player's thumb lags their eye.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "../support/temp_folder.hpp"
#include "flow/game_manager.hpp"
#include "game_types.hpp"
#include "hoops/interpolation.hpp"
#include "hoops/percentage_manager.hpp"
#include "hoops_fixture.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/app/game_session.hpp"
#include "platform/backend/file_storage.hpp"
#include "platform/math/random.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/store/preference_store.hpp"

namespace qf {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kReactionFrames = 6;
constexpr float kRingSight = 45;   // how far ahead a ring is made for; the fog hides more
constexpr float kBlockSight = 14;  // how close a block is before the pilot bends round it
constexpr float kLead = 0.35f;     // seconds of climb allowed for, since the drone coasts
constexpr float kDroneRadius = 0.45f;
constexpr float kClearance = 0.7f;  // kept between the drone and a block's edge

// One block of the level content: the heights the drone may not enter at its distance.
struct Block {
    float z;
    float bottom;
    float top;
};

// Reads the level from the scene objects, then decides each frame whether the finger is down.
class Pilot {
public:
    // `aim` shifts the chosen height; a pilot that is not careful keeps to the route and sees no
    // rings or blocks.
    Pilot(World& world, float aim, bool careful) : aim_(aim), careful_(careful) {
        drone_ = world.find("/Carrier/Drone");
        if (SceneObject* route = world.find("/Level/Route"))
            for (SceneObject* p : route->children()) route_.push_back(p);
        if (SceneObject* content = world.find("/Level/Obstacles"))
            for (const SceneObject* o : content->children()) {
                const Vec3 p = o->position();
                const Vec3 s = o->lossyScale();
                blocks_.push_back({p.z, p.y - s.y / 2, p.y + s.y / 2});
            }
    }

    bool ready() const { return drone_ && !route_.empty(); }
    std::size_t blockCount() const { return blocks_.size(); }

    // How far the drone's edge is from the nearest block edge it is passing; large when none.
    float clearance() const {
        const Vec3 at = drone_->position();
        float closest = 1e9f;
        for (const Block& b : blocks_) {
            if (std::abs(b.z - at.z) > 0.4f + kDroneRadius) continue;
            if (b.bottom < 0.1f)
                closest = std::min(closest, at.y - kDroneRadius - b.top);
            else
                closest = std::min(closest, b.bottom - at.y - kDroneRadius);
        }
        return closest;
    }

    // Remembers how the drone looks now; answers whether to hold, from what it looked like
    // kReactionFrames ago.
    bool decide() {
        const Vec3 now = drone_->position();
        history_[frame_ % history_.size()] = now;
        ++frame_;
        if (frame_ <= kReactionFrames + 1) return false;
        const Vec3 seen = history_[(frame_ - 1 - kReactionFrames) % history_.size()];
        const Vec3 before = history_[(frame_ - 2 - kReactionFrames) % history_.size()];
        const float climb = (seen.y - before.y) / kFrame;
        const float expected = seen.y + climb * kLead;
        return expected < targetHeight(seen) + aim_;
    }

private:
    // The careful pilot makes for the next ring in sight and bends that target into the opening
    // of a block close ahead; a blind one keeps to the route.
    float targetHeight(Vec3 at) const {
        float target = at.y;
        for (const SceneObject* p : route_)
            if (p->position().z - at.z > 4) {
                target = p->position().y;
                break;
            }
        if (!careful_) return target;
        for (const SceneObject* p : route_) {
            const float ahead = p->position().z - at.z;
            if (ahead > 1 && ahead < kRingSight && p->activeInHierarchy()) {
                target = p->position().y;
                break;
            }
        }
        float floor = -1e9f;
        float ceiling = 1e9f;
        for (const Block& b : blocks_) {
            const float ahead = b.z - at.z;
            if (ahead < -1 || ahead > kBlockSight) continue;
            if (b.bottom < 0.1f)
                floor = std::max(floor, b.top + kDroneRadius + kClearance);
            else
                ceiling = std::min(ceiling, b.bottom - kDroneRadius - kClearance);
        }
        if (floor > ceiling) return (floor + ceiling) / 2;
        return std::clamp(target, floor, ceiling);
    }

    float aim_;
    bool careful_;
    SceneObject* drone_ = nullptr;
    std::vector<const SceneObject*> route_;
    std::vector<Block> blocks_;
    std::array<Vec3, kReactionFrames + 2> history_{};  // just long enough for the lagged look
    std::uint64_t frame_ = 0;
};

// How the thumb moves: the careful pilot, a pilot blind to rings and blocks keeping `aim` off
// the route, a thumb that never touches the screen, or a blind rhythm of `hold` frames down and
// `release` frames up.
struct Thumb {
    bool careful = true;
    float aim = 0;
    bool down = true;
    int hold = 0;
    int release = 0;
};
constexpr Thumb kCareful{};
constexpr Thumb kNeverDown{false, 0, false};
constexpr Thumb kAlwaysDown{false, 1000.f, true};
constexpr int kLevels = 8;  // the catalogue's levels; then they repeat
const char* const kScenes[] = {"hoops", "hoops_b"};

struct Flight {
    PageState page = PageState::MainMenu;
    int frames = 0;  // from the start of play to the level's end
    int passed = 0;
    int total = 0;
    int spacing = 0;  // of the rings, as drawn at the level's preparation
    std::size_t blocks = 0;
    float closest = 1e9f;                               // the smallest gap left to a block while passing it
    float endZ = 0;                                     // where the carrier was when the level ended
    int hintFrames = 0;                                 // frames with the "fly through the rings" hint up
    std::vector<std::pair<std::string, float>> blockZ;  // each block's name and distance along the route
};

// `record`, when given, receives the flight as a timeline from the start tap on.
Flight fly(const char* scene, int level, std::uint64_t seed, Thumb thumb = kCareful, InputTimeline* record = nullptr) {
    registerEngineTypes();
    registerGameTypes();
    testing_support::TempFolder folder("qf-autopilot");
    {
        FileStorage files;
        PreferenceStore prefs = PreferenceStore::openFile(files, folder.path() / "prefs.txt");
        prefs.setInt("level", level);
        prefs.setInt("tutorialPlayed", 1);
        prefs.save();
    }
    SessionOptions so;
    so.seed = seed;
    so.dataDir = QF_SOURCE_DIR;
    so.scene = scene;
    so.prefs = folder.path() / "prefs.txt";
    // The tap goes through the timeline, so the start area sees a real press.
    InputTimeline start;
    start.record(10, TimelineEvent::touchDownAt("/Base/Canvas/TapToPlay"));
    start.record(14, TimelineEvent::touchUp());
    if (record) *record = start;
    so.timeline = std::move(start);
    GameSession session(std::move(so));

    Flight out;
    const SceneObject* managerObject = session.world().find("/Base/Game");
    GameManager* game = managerObject ? managerObject->component<GameManager>() : nullptr;
    const SceneObject* resultObject = session.world().find("/Result");
    const PercentageManager* counter = resultObject ? resultObject->component<PercentageManager>() : nullptr;
    if (!game || !counter) {
        ADD_FAILURE() << "the hoop scene has no game manager or ring counter";
        return out;
    }
    int frame = 0;  // of the session, as a timeline counts them
    for (; frame < 60 && game->pageState() != PageState::Play; ++frame) session.runFrame(kFrame);
    EXPECT_TRUE(session.inputError().empty()) << session.inputError();
    if (game->pageState() != PageState::Play) {
        ADD_FAILURE() << "the tap did not start the level";
        return out;
    }

    Pilot pilot(session.world(), thumb.aim, thumb.careful);
    if (const SceneObject* content = session.world().find("/Level/Obstacles"))
        for (const SceneObject* o : content->children()) out.blockZ.emplace_back(o->name(), o->position().z);
    EXPECT_TRUE(pilot.ready());
    out.blocks = pilot.blockCount();
    const SceneObject* hint = session.world().find("/Base/Canvas/Hint");
    EXPECT_NE(hint, nullptr);
    const Vec2 centre{270, 350};
    bool recordedDown = false;
    while (game->pageState() == PageState::Play && out.frames < 60 * 60) {
        InputState& input = session.input();
        const bool rhythm = thumb.hold > 0 && out.frames % (thumb.hold + thumb.release) < thumb.hold;
        const bool hold = thumb.hold > 0 ? rhythm : pilot.decide() && thumb.down;
        if (record && hold != recordedDown) {
            record->record(frame, hold ? TimelineEvent::touchDown(centre) : TimelineEvent::touchUp());
            recordedDown = hold;
        }
        if (hold && !input.pointerHeld()) input.touchDown(centre);
        if (!hold && input.pointerHeld()) input.touchUp();
        session.runFrame(kFrame);
        ++out.frames;
        ++frame;
        out.closest = std::min(out.closest, pilot.clearance());
        if (hint && hint->activeInHierarchy()) ++out.hintFrames;
    }
    // The finger comes off at the end, so a timeline that goes on presses buttons afresh.
    if (record && recordedDown) record->record(frame, TimelineEvent::touchUp());
    out.page = game->pageState();
    if (const SceneObject* carrier = session.world().find("/Carrier")) {
        out.endZ = carrier->position().z;
        if (const Interpolation* follower = carrier->component<Interpolation>()) out.spacing = follower->hoopSpacing();
    }
    out.passed = counter->currentChecked;
    out.total = counter->totalAmount;
    return out;
}

std::string where(const char* scene, int level) { return std::string(scene) + ", level " + std::to_string(level); }

TEST(Autopilot, ACarefulPilotWinsEveryLevelOfEverySceneThroughMostRings) {
    // Each level sets its rings' spacing, 10 route points on level 1 and one less a level down to
    // 4, so a level brings more rings than the one before it, whatever the seed.
    int flawless = 0;
    for (const char* scene : kScenes) {
        int lastTotal = 0;
        for (int level = 1; level <= kLevels; ++level)
            for (const uint64_t seed : {1, 7}) {
                SCOPED_TRACE(where(scene, level) + ", seed " + std::to_string(seed));
                const Flight f = fly(scene, level, seed);
                EXPECT_EQ(f.spacing, std::max(4, 11 - level));
                EXPECT_GT(f.blocks, 0u) << "the level content has blocks";
                EXPECT_EQ(f.page, PageState::LevelWin)
                    << "ended after " << f.frames << " frames, rings " << f.passed << "/" << f.total;
                EXPECT_LT(f.frames, 60 * 60);
                if (level < kLevels) {
                    EXPECT_GT(f.total, lastTotal) << "more rings than the level before";
                }
                if (seed == 7) lastTotal = f.total;
                EXPECT_GE(2 * f.passed, f.total + 1) << "rings " << f.passed << "/" << f.total;
                // However far apart the rings are, a pilot who takes every one is never nagged.
                if (f.passed == f.total) {
                    ++flawless;
                    EXPECT_EQ(f.hintFrames, 0);
                }
                std::printf("%s, seed %d: %s after %d frames, rings %d/%d, closest to a block %.2f\n",
                            where(scene, level).c_str(), static_cast<int>(seed),
                            f.page == PageState::LevelWin ? "won" : "lost", f.frames, f.passed, f.total,
                            static_cast<double>(f.closest));
            }
    }
    EXPECT_GT(flawless, 0) << "no flight took every ring, so the hint was not tried";
}

// Two more blocks a level (a gate counts two), and the first level's roof out of reach of a
// thumb that keeps holding for the first two seconds.
TEST(Autopilot, BlocksRiseLevelByLevelAndTheFirstStartForgivesAHeldThumb) {
    std::size_t last = fly("hoops", 1, 1).blocks;
    for (int level = 2; level <= kLevels; ++level) {
        SCOPED_TRACE(level);
        const std::size_t blocks = fly("hoops", level, 1).blocks;
        EXPECT_EQ(blocks, last + 2);
        last = blocks;
    }
    const Flight held = fly("hoops", 1, 1, kAlwaysDown);
    EXPECT_EQ(held.page, PageState::GameOver);
    EXPECT_GT(held.frames, 3 * 60) << "the roof over the first stretch is higher (it was lost after 151 frames)";
}

// The wins above mean something only if the level can be lost: a thumb that only holds meets
// the ceiling, one that never touches falls to the ground, and from level 2 on a blind rhythm
// that keeps the drone near one height meets a block.
TEST(Autopilot, FlightsThatDoNotWatchTheRouteLoseTheLevel) {
    struct Case {
        const char* what;
        Thumb thumb;
        int fromLevel;
    } const cases[] = {
        {"never down", kNeverDown, 1},
        {"always down", kAlwaysDown, 1},
        {"21 down, 19 up", {false, 0, true, 21, 19}, 2},  // each wins level 1
        {"32 down, 28 up", {false, 0, true, 32, 28}, 2},
    };
    for (const Case& c : cases)
        for (int level = c.fromLevel; level <= kLevels; ++level) {
            SCOPED_TRACE(std::string(c.what) + ", level " + std::to_string(level));
            const Flight f = fly("hoops", level, 1, c.thumb);
            EXPECT_EQ(f.page, PageState::GameOver) << "after " << f.frames << " frames";
            if (c.thumb.hold == 0) {
                EXPECT_LT(f.frames, 5 * 60) << "a drone that only falls or only climbs crashes within seconds";
            }
        }
}

// A pilot keeping a little off the route meets the first block whose opening leaves that
// height out, where it stands.
TEST(Autopilot, APilotOffTheRouteMeetsTheFirstBlockThatLeavesItsHeightOut) {
    struct Case {
        int level;
        float aim;
        const char* block;
    } const cases[] = {
        {1, -2.7f, "Low0"},  // level 1: the openings lie round the line
        {1, 2.7f, "High1"},
        {2, -0.6f, "Low0"},  // from level 2: above the line, then below it
        {2, 0.6f, "High1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", aim " + std::to_string(c.aim));
        const Flight f = fly("hoops", c.level, 1, {false, c.aim, true});
        EXPECT_EQ(f.page, PageState::GameOver);
        const auto hit =
            std::find_if(f.blockZ.begin(), f.blockZ.end(), [&](const auto& b) { return b.first == c.block; });
        ASSERT_NE(hit, f.blockZ.end()) << "no block " << c.block;
        // The carrier is level with the block when the drone touches it.
        EXPECT_NEAR(f.endZ, hit->second, 1.5f);
    }
}

// Not a check: writes the careful flight of level QF_FLIGHT_LEVEL (default 1) with seed 1 to the
// file named by QF_FLIGHT_OUT. Level 1's is the flight behind the recorded timelines of
// tests/hoops/data and tests/flow/data; levels 2 and 3 take the screenshots of their win pages.
// Run it with --gtest_also_run_disabled_tests --gtest_filter='*WriteTheCarefulFlight*'.
TEST(Autopilot, DISABLED_WriteTheCarefulFlight) {
    const char* out = std::getenv("QF_FLIGHT_OUT");
    ASSERT_NE(out, nullptr) << "name the file in QF_FLIGHT_OUT";
    const char* level = std::getenv("QF_FLIGHT_LEVEL");
    InputTimeline flight;
    const Flight f = fly("hoops", level ? std::atoi(level) : 1, 1, kCareful, &flight);
    ASSERT_EQ(f.page, PageState::LevelWin);
    std::printf("won after %d frames of play, rings %d/%d, the level ends at frame %d\n", f.frames, f.passed, f.total,
                f.frames + 15);
    std::FILE* file = std::fopen(out, "w");
    ASSERT_NE(file, nullptr);
    std::fputs(flight.format().c_str(), file);
    std::fclose(file);
}

}  // namespace
}  // namespace qf
