/*
 * While the move flag is set, each frame covers a share of the way to the target and copies its
 * rotation at once, until the object is near enough to switch off the listed objects and itself.
 */
#include "characters/move_to_target.hpp"

#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"

namespace qf {

void MoveToTarget::describe(Fields<MoveToTarget>& f) {
    f.set("target", &MoveToTarget::target);
    f.set("move", &MoveToTarget::move);
    f.set("speed", &MoveToTarget::speed).atLeast(0);
    f.set("disableOnReach", &MoveToTarget::disableOnReach);
    f.operation("MoveObject", &MoveToTarget::MoveObject);
}

void MoveToTarget::checkLoaded() const {
    requireSet(target, "target");
    requireEachSet(disableOnReach, "disableOnReach");
}

void MoveToTarget::everyFrame() {
    const SceneObject* goal = target.get();
    if (!move || !goal) return;
    SceneObject& self = object();
    self.setPosition(lerp(self.position(), goal->position(), time().deltaTime * speed));
    self.setRotation(goal->rotation());
    // The limit is on the squared distance, so arrival means closer than about 0.032 units.
    if (sqrLength(self.position() - goal->position()) >= 0.001f) return;
    for (const Handle<SceneObject>& h : disableOnReach)
        if (SceneObject* o = h.get()) o->setActive(false);
    // The move flag stays set after arrival.
    self.setActive(false);
}

}  // namespace qf
