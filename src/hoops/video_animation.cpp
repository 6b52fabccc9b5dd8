/*
 * Turns a press of S, or a call of the named operation, into an animator trigger and a new speed
 * for the path follower.
 */
#include "hoops/video_animation.hpp"

#include "hoops/interpolation.hpp"
#include "platform/anim/animator_component.hpp"
#include "platform/input/input_state.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void VideoAnimation::describe(Fields<VideoAnimation>& f) {
    f.set("anim", &VideoAnimation::anim);
    f.set("interpolation", &VideoAnimation::interpolation);
    f.set("switchSpeed", &VideoAnimation::switchSpeed);
    f.operation("SwitchDrone", &VideoAnimation::SwitchDrone);
}

void VideoAnimation::everyFrame() {
    if (world().input().keyPressed(Key::S)) SwitchDrone();
}

void VideoAnimation::SwitchDrone() {
    // Hashed once, on the first call.
    static const uint32_t kSwitch = Animator::hashOf("Switch");
    if (Animator* a = anim.get()) a->setTrigger(kSwitch);
    // Assigned rather than added, so repeated presses leave the same speed. Either handle may be
    // empty without stopping the other's effect.
    if (Interpolation* follower = interpolation.get()) follower->speed = switchSpeed;
}

}  // namespace qf
