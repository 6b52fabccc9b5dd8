/*
 * Records the position on enabling and eases towards a point dy above it, so enabling again starts
 * a new rise from the current height.
 */
#include "characters/move_up.hpp"

#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"

namespace qf {

void MoveUp::describe(Fields<MoveUp>& f) {
    f.set("dy", &MoveUp::dy);
    f.state("startPos", &MoveUp::startPos_);
    f.set("moveSpeed", &MoveUp::moveSpeed).atLeast(0);
}

void MoveUp::whenEnabled() { startPos_ = object().position(); }

void MoveUp::everyFrame() {
    SceneObject& self = object();
    const Vec3 top = startPos_ + Vec3{0, dy, 0};
    // A dy of zero or less causes no movement.
    if (self.position().y < top.y) self.setPosition(lerp(self.position(), top, time().deltaTime * moveSpeed));
}

}  // namespace qf
