#pragma once
// Swipes of the touch reader dash the Character on the same object.
#include "characters/character.hpp"
#include "characters/touch_movement.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

/// Swipes of the touch reader dash the Character on the same object: screen up is forward,
/// so a phone plays the yard without keys.
class SwipeDash : public Component {
public:
    float minMovement = 12;  ///< pixels in one frame along the swipe's axis: a flick, not a drag

    static void describe(Fields<SwipeDash>& f);
    void checkLoaded() const override;
    void beforeFirstFrame() override;
    void afterFrameUpdates() override;

    static Vec3 dashDirection(TouchMovement::Direction d);

private:
    Handle<Character> character_;
    TouchMovement::Direction lastDirection_ = TouchMovement::Direction::none;
    int dashes_ = 0;
};

}  // namespace qf
