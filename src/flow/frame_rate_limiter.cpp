#include "flow/frame_rate_limiter.hpp"

#include "platform/scene/world.hpp"

namespace qf {

void FrameRateLimiter::describe(Fields<FrameRateLimiter>& f) {
    f.set("MaxFrames", &FrameRateLimiter::MaxFrames).positive();
    f.state("lastWait", &FrameRateLimiter::lastWait_);
}

int FrameRateLimiter::waitMilliseconds(float cap, float lastFrameSeconds) {
    const double wait = 1000.0 / double(cap) - double(lastFrameSeconds) * 1000.0;
    return static_cast<int>(wait);  // truncated toward zero
}

void FrameRateLimiter::everyFrame() {
    lastWait_ = 0;
    float cap = MaxFrames;
    if (MaxFrames < 4) {
        MaxFrames = 4;
        cap = 4;
    } else if (MaxFrames >= 60) {
        return;
    }
    const float lastFrame = time().lastFrameDuration;
    // Headless runs measure no frame duration; they advance a fixed step and must not sleep.
    if (lastFrame <= 0) return;
    const int wait = waitMilliseconds(cap, lastFrame);
    if (wait < 1) return;
    lastWait_ = wait;
    // The loop that drives the frames waits; a frame itself never sleeps.
    world().time().waitBeforeNextFrame = wait / 1000.0;
}

}  // namespace qf
