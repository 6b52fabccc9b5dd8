/*
 * Blends the object's rotation in each frame towards the one that faces the target, with world up
 * as the upright direction, and stops once the angle left is within maxDistance.
 */
#include "feedback/look_at_target.hpp"

#include <algorithm>

#include "platform/math/fmath.hpp"
#include "platform/math/quat.hpp"
#include "platform/math/random.hpp"
#include "platform/render/material.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/canvas.hpp"

namespace qf {

void LookAtTarget::describe(Fields<LookAtTarget>& f) {
    f.set("target", &LookAtTarget::target);
    f.set("lerpSpeed", &LookAtTarget::lerpSpeed).atLeast(0);
    f.set("maxDistance", &LookAtTarget::maxDistance).atLeast(0);
    f.set("offset", &LookAtTarget::offset);
}

void LookAtTarget::everyFrame() {
    const SceneObject* t = target.get();
    if (!t) return;
    const Vec3 to = t->position() - object().position();
    // A target on the object itself gives no direction to face.
    if (sqrLength(to) < 1e-12f) return;
    const Quat facing = Quat::lookRotation(normalized(to), Vec3::up());
    const Quat current = object().rotation();
    // The share blended in per frame is capped at 1, so a long frame lands on the facing instead
    // of passing it; at lerpSpeed 5 a frame of 0.02 seconds blends in a tenth.
    if (angleBetween(current, facing) > maxDistance)
        object().setRotation(nlerp(current, facing, std::clamp(time().deltaTime * lerpSpeed, 0.0f, 1.0f)));
}

}  // namespace qf
