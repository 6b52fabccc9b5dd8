// Reward diamonds flying to the coin counter: one coin each, on arrival or after the last step.
#include "ending/animate_to_corner.hpp"
#include "ending_fixture.hpp"

namespace qf::endingtest {
namespace {

// Checks reward diamonds that wait, spread out, pause and fly to a meter, each paying a coin at
// the end. The scene keeps their parent inactive, so a test starts the sequence by activating it
// and then counts coins over a known number of frames. The meter's x position decides whether the
// flight can arrive. Play is never started, so credits are made on the menu and saved at once.
std::string diamonds(int count, float meterX) {
    std::string gems;
    for (int i = 0; i < count; ++i)
        gems += std::string(i ? "," : "") + R"({"name": "D)" + std::to_string(i) +
                R"(", "components": [{"type": "AnimateToCorner", "fields": {"meter": "/Meter"}}]})";
    return R"({"name": "Meter", "position": [)" + std::to_string(meterX) +
           R"(, 300, 0]}, {"name": "Reward", "active": false, "scale": [0.001, 0.001, 0.001], "children": [)" + gems +
           "]}";
}

class DiamondsTest : public EndingTest {
protected:
    // Returns the coins gained during these frames, so successive calls measure separate stretches
    // of one sequence.
    int creditedAfter(int frameCount) {
        const int before = player().coins;
        frames(frameCount);
        return player().coins - before;
    }
};

TEST_F(DiamondsTest, FiveDiamondsArriveOneByOneAndPayOneCoinEach) {
    load(diamonds(5, 400));
    frames(1);
    const auto pulses = static_cast<RecordingHaptics&>(haptics(world)).played().size();
    at("/Reward").setActive(true);
    EXPECT_EQ(at("/Reward/D0").localScale(), (Vec3{0, 0, 0})) << "hidden at first";
    // The first wait is 30 frames: after 28 the diamond is still hidden, and 3 more bring it to
    // 31, just past the pop-up.
    EXPECT_EQ(creditedAfter(28), 0);
    EXPECT_EQ(at("/Reward/D0").localScale(), (Vec3{0, 0, 0})) << "hidden for half a second";
    EXPECT_EQ(creditedAfter(3), 0);
    EXPECT_EQ(at("/Reward/D0").localScale(), (Vec3{30, 30, 30})) << "then popped up";
    // This reaches frame 81, while 30 waiting, 25 spreading and 30 paused make 85, so no flight
    // has begun.
    EXPECT_EQ(creditedAfter(50), 0) << "spread and paused";
    EXPECT_EQ(creditedAfter(300), 5);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(at("/Reward/D" + std::to_string(i)).activeSelf());
    EXPECT_EQ(static_cast<RecordingHaptics&>(haptics(world)).played().size(), pulses + 5);
    EXPECT_EQ(store.getInt("coins", 0), 5) << "credited outside play, so saved";

    // Toggling the parent leaves each diamond's own active flag off, so nothing replays until one
    // is shown itself.
    at("/Reward").setActive(false);
    at("/Reward").setActive(true);
    EXPECT_EQ(creditedAfter(400), 0) << "the diamonds themselves stay hidden";
    at("/Reward/D0").setActive(true);
    EXPECT_EQ(creditedAfter(400), 1) << "showing one again replays it";
}

TEST_F(DiamondsTest, ADiamondThatNeverArrivesStillPaysAfterItsLastStep) {
    load(diamonds(1, 100000));
    frames(1);
    at("/Reward").setActive(true);
    world.time().timeScale = 0.001f;  // the flight barely moves; the half-second waits do not stretch
    // Half a second, 25 spread steps, half a second, then 200 flight steps.
    EXPECT_EQ(creditedAfter(30 + 24 + 30 + 190), 0);
    EXPECT_EQ(creditedAfter(20), 1);
    EXPECT_FALSE(at("/Reward/D0").activeSelf());
}

TEST_F(DiamondsTest, HiddenFromOutsideMidFlightPaysNothing) {
    load(diamonds(1, 400));
    frames(1);
    at("/Reward").setActive(true);
    // Seventy frames is past the first wait and the spread, 55 together, but before a coin is due.
    frames(70);
    at("/Reward/D0").setActive(false);
    // The rest of the sequence needs 215 frames, so 300 would reveal a payment that still went
    // through.
    EXPECT_EQ(creditedAfter(300), 0);
}

}  // namespace
}  // namespace qf::endingtest
