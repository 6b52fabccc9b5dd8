/*
 * Steps a ratio towards one of two bounds each frame and applies it as the object's scale. Growing
 * takes precedence when both flags are set, and a finished shrink deactivates the object.
 */
#include "flow/configbtn.hpp"

#include "platform/math/numeric.hpp"
#include "platform/scene/scene_object.hpp"

namespace qf {

void Configbtn::describe(Fields<Configbtn>& f) {
    f.set("approachSpeed", &Configbtn::approachSpeed).positive();
    f.set("growthBound", &Configbtn::growthBound);
    f.set("shrinkBound", &Configbtn::shrinkBound);
    f.set("currentRatio", &Configbtn::currentRatio);
    f.set("grow", &Configbtn::grow);
    f.set("shrink", &Configbtn::shrink);
    f.state("epsilon", &Configbtn::epsilon_);
    f.state("scaleVector", &Configbtn::scaleVector_);
}

void Configbtn::whenEnabled() {
    scaleVector_ = {1, 1, 1};
    object().setLocalScale({0, 0, 0});
    grow = true;
}

void Configbtn::everyFrame() {
    if (grow) {
        currentRatio = moveTowards(currentRatio, growthBound, approachSpeed);
        object().setLocalScale(scaleVector_ * currentRatio);
        // From 0 at speed 0.2 the ratio reaches 1 in five frames, passes 0.99 and ends the growth.
        grow = currentRatio <= growthBound - epsilon_;
    } else if (shrink) {
        currentRatio = moveTowards(currentRatio, shrinkBound, approachSpeed);
        object().setLocalScale(scaleVector_ * currentRatio);
        if (currentRatio < shrinkBound + epsilon_) {
            shrink = false;
            // Hiding waits for the last step, since a deactivated button would stop shrinking.
            object().setActive(false);
        }
    }
}

}  // namespace qf
