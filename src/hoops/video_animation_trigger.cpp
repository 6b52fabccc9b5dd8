// The animator half of VideoAnimation: its field declaration and the trigger (see the
// header for why it lives apart).
#include "hoops/interpolation.hpp"
#include "hoops/video_animation.hpp"
#include "platform/anim/animator_component.hpp"

namespace qf {

void VideoAnimation::describe(Fields<VideoAnimation>& f) {
    f.set("anim", &VideoAnimation::anim);
    f.set("interpolation", &VideoAnimation::interpolation);
    f.operation("SwitchDrone", &VideoAnimation::SwitchDrone);
}

void VideoAnimation::fireSwitchTrigger() {
    static const uint32_t kSwitch = Animator::hashOf("Switch");
    if (Animator* a = anim.get()) a->setTrigger(kSwitch);
}

}  // namespace qf
