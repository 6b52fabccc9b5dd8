#pragma once
// Bobs a water surface up and down, with a phase of its own.
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

// Moves its object up and down by a step each frame, so the bob's size follows the frame rate.
class WaterBob : public Component {
public:
    static void describe(Fields<WaterBob>& f);
    void whenCreated() override;  // a phase of its own, from the game's random generator
    void everyFrame() override;

private:
    float height = 0.1f;  // step size
    float period = 1;     // radians per second
    float offset = 0;     // phase, seconds
};

}  // namespace qf
