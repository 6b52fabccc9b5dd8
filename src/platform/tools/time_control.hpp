#pragma once
// Pause, single steps and a time scale over the game's own clock. The game's slow motion
// (its time scale) still applies on top; a paused game runs no frame at all.
#include <optional>

#include "platform/scene/time.hpp"

namespace qf {

class TimeControl {
public:
    bool paused() const { return paused_; }
    void setPaused(bool paused);
    // While paused: the next call runs one frame, or one frame lasting exactly one physics step.
    void stepFrame() { ++frames_; }
    void stepPhysics() { ++physicsSteps_; }
    float scale() const { return scale_; }
    void setScale(float scale);  // kept within 1/16..4

    // How long the next frame lasts, given the frame time it would have; nothing while
    // paused with no step asked for.
    std::optional<float> nextFrame(float seconds, const Time& clock);

private:
    bool paused_ = false;
    int frames_ = 0;
    int physicsSteps_ = 0;
    float scale_ = 1;
};

}  // namespace qf
