#include "hoops/video_animation.hpp"

#include "hoops/interpolation.hpp"
#include "platform/input/input_state.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void VideoAnimation::everyFrame() {
    if (world().input().keyPressed(Key::S)) SwitchDrone();
}

void VideoAnimation::SwitchDrone() {
    fireSwitchTrigger();
    if (Interpolation* follower = interpolation.get()) follower->speed = 8;
}

}  // namespace qf
