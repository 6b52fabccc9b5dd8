#include "platform/tools/time_control.hpp"

#include <algorithm>

namespace qf {

void TimeControl::setPaused(bool paused) {
    paused_ = paused;
    frames_ = physicsSteps_ = 0;
}

void TimeControl::setScale(float scale) { scale_ = std::clamp(scale, 1.0f / 16, 4.0f); }

std::optional<float> TimeControl::nextFrame(float seconds, const Time& clock) {
    if (!paused_) return seconds * scale_;
    if (physicsSteps_ > 0) {
        --physicsSteps_;
        // Game time then moves by one fixed step, and the physics clock, never ahead of game
        // time by a whole step, takes exactly one.
        if (clock.timeScale > 0) return clock.fixedDeltaTime / clock.timeScale;
        return seconds;
    }
    if (frames_ > 0) {
        --frames_;
        return seconds * scale_;
    }
    return std::nullopt;
}

}  // namespace qf
