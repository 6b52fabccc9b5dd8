#pragma once
// Recording aid: the S key fires the "Switch" animation and speeds the path follower up.
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Animator;
class Interpolation;

class VideoAnimation : public Component {
public:
    Handle<Animator> anim;
    Handle<Interpolation> interpolation;
    /// The follower's speed after the switch; the scene sets it above its flight speed.
    float switchSpeed = 8;

    static void describe(Fields<VideoAnimation>& f);
    void everyFrame() override;

    void SwitchDrone();
};

}  // namespace qf
