// The frame-rate cap: how long it waits, and that headless runs never wait.
#include "flow_fixture.hpp"

#include <chrono>

#include "flow/frame_rate_limiter.hpp"

namespace qf::flowtest {
namespace {

TEST(FrameRateLimiterWait, FromTheCapAndThePreviousFrame) {
    struct Case {
        float cap, lastFrame;
        int wait;
    };
    const Case cases[] = {
        {30, 0.016f, 17},  // 33.3 - 16, truncated
        {30, 0.033f, 0},   // the previous frame already waited: the next one does not
        {4, 0.0f, 250},
        {30, 0.050f, -16},  // late frames give no wait (below 1)
    };
    for (const Case& c : cases) EXPECT_EQ(FrameRateLimiter::waitMilliseconds(c.cap, c.lastFrame), c.wait) << c.cap;
}

class FrameRateLimiterTest : public FlowTest {
protected:
    FrameRateLimiter& make(float maxFrames) {
        SceneObject& o = world->createObject("Limiter");
        auto& limiter = world->addComponent<FrameRateLimiter>(o);
        limiter.MaxFrames = maxFrames;
        return limiter;
    }
};

TEST_F(FrameRateLimiterTest, CapsBelowFourAreRaisedAndSixtyOrMoreNeverWait) {
    for (float maxFrames : {2.0f, 60.0f, 9999.0f}) {
        SCOPED_TRACE(maxFrames);
        FrameRateLimiter& limiter = make(maxFrames);
        world->time().lastFrameDuration = 0.125f;  // as a windowed run measures it
        frame();
        EXPECT_EQ(limiter.MaxFrames, maxFrames < 4 ? 4.0f : maxFrames);
        EXPECT_EQ(limiter.lastWait(), maxFrames < 4 ? 125 : 0);
        world->destroy(limiter.object());
    }
}

TEST_F(FrameRateLimiterTest, HeadlessRunsDoNotSleep) {
    FrameRateLimiter& limiter = make(4);
    world->time().lastFrameDuration = 0;
    const auto before = std::chrono::steady_clock::now();
    frames(3);
    EXPECT_EQ(limiter.lastWait(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(200));
}

}  // namespace
}  // namespace qf::flowtest
