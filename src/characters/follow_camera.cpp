/*
 * Moves the object towards the target's position plus the offset in the pass after the frame
 * updates, at once when a snap is pending or smoothing is 0. Snap only raises a flag; it stays
 * raised while the target is hidden and is used up on the first pass that finds it active.
 */
#include "characters/follow_camera.hpp"

#include "flow/game_manager.hpp"
#include "platform/math/fmath.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void FollowCamera::describe(Fields<FollowCamera>& f) {
    f.set("target", &FollowCamera::target);
    f.set("offset", &FollowCamera::offset);
    f.set("smoothing", &FollowCamera::smoothing).atLeast(0);
    f.state("snap", &FollowCamera::snap_);
}

void FollowCamera::checkLoaded() const { requireSet(target, "target"); }

void FollowCamera::whenEnabled() { listen<&FollowCamera::Snap>(world().events<GameManagerEvents>().OnPrepareLevel); }

void FollowCamera::Snap() { snap_ = true; }

void FollowCamera::afterFrameUpdates() {
    const SceneObject* t = target.get();
    if (!t || !t->activeInHierarchy()) return;
    const Vec3 wanted = t->position() + offset;
    if (snap_ || smoothing == 0) {
        object().setPosition(wanted);
        snap_ = false;
        return;
    }
    // Frame-rate independent easing: the same share of the gap closes per second at any frame time.
    const float share = 1 - qf::exp(-smoothing * time().deltaTime);
    // With smoothing 6 and a frame of 1/60 s the share is 1 - exp(-0.1), about 0.095 of the gap.
    object().setPosition(lerp(object().position(), wanted, share));
}

}  // namespace qf
