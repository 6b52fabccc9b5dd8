#pragma once
// An optional cap on the frame rate below 60 frames a second: asks the loop that drives the
// frames to wait, after this frame, for what is left of the frame's share.
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class FrameRateLimiter : public Component {
public:
    /// Frames per second; 60 and above mean no cap, below 4 is raised to 4.
    float MaxFrames = 9999;

    static void describe(Fields<FrameRateLimiter>& f);

    void everyFrame() override;

    /// The wait in milliseconds for a cap and the previous frame's duration; below 1: none.
    static int waitMilliseconds(float cap, float lastFrameSeconds);
    /// The last wait this limiter asked for (0 when it asked for none), for dumps and tests.
    int lastWait() const { return lastWait_; }

private:
    int lastWait_ = 0;
};

}  // namespace qf
