/*
 * Turns a horizontal drag into sideways velocity of the object's RigidBody and keeps its x between
 * two limits. beforeFirstFrame takes the body and the start position, which Prepare restores
 * whenever OnPrepareLevel fires. In play, everyFrame sets the speed and afterFrameUpdates corrects
 * the position.
 */
#include "characters/arm_control.hpp"

#include "flow/game_manager.hpp"
#include "platform/input/input_state.hpp"
#include "platform/math/numeric.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/canvas.hpp"

namespace qf {

void ArmControl::describe(Fields<ArmControl>& f) {
    f.set("minLimit", &ArmControl::minLimit);
    f.set("maxLimit", &ArmControl::maxLimit);
    f.set("xMovement", &ArmControl::xMovement);
    f.set("damping", &ArmControl::damping).positive();
    f.state("rb", &ArmControl::rb_);
    f.state("startPosition", &ArmControl::startPosition_);
    f.set("canMove", &ArmControl::canMove);
    f.set("canvas", &ArmControl::canvas);
}

void ArmControl::checkLoaded() const {
    if (!object().component<RigidBody>()) throw DataError("an ArmControl needs a RigidBody on its object");
    // Equal limits are accepted and pin x to one value.
    if (minLimit > maxLimit) throw DataError("fields.minLimit: more than maxLimit");
}

void ArmControl::whenEnabled() { listen<&ArmControl::Prepare>(world().events<GameManagerEvents>().OnPrepareLevel); }

void ArmControl::beforeFirstFrame() {
    rb_ = object().component<RigidBody>();
    canMove = true;
    startPosition_ = object().position();
}

void ArmControl::Prepare() {
    // The first preparation comes before the first frame, when the start is not yet taken.
    RigidBody* body = rb_.get();
    if (!body) return;
    body->setPosition(startPosition_);
    body->setVelocity({});
}

float ArmControl::GetInput() {
    const InputState& input = world().input();
    const Canvas* units = canvas.get();
    const float scale = units ? units->scaleFactor() : 1;
    // A drag of 30 pixels at a scale factor of 1.5 gives 20 units. A scale of 0 reads as no drag,
    // which avoids dividing by it.
    xMovement = input.pointerHeld() && scale > 0 ? input.touchDelta().x / scale : 0;
    return xMovement;
}

void ArmControl::everyFrame() {
    RigidBody* body = rb_.get();
    // With canMove off the velocity is left as it was, not set to zero.
    if (!canMove || !body) return;
    const float drag = GetInput();
    const Vec3 v = body->velocity();
    // A drag of 30 with damping 10 gives speed 3, and a still or lifted finger gives 0, so the arm
    // does not coast. The y and z speeds stay with the physics.
    body->setVelocity({damping > 0 ? drag / damping : 0, v.y, v.z});
}

void ArmControl::afterFrameUpdates() {
    Vec3 at = object().position();
    if (at.x < minLimit)
        at.x = minLimit;
    else if (at.x > maxLimit)
        at.x = maxLimit;
    else
        return;
    if (RigidBody* body = rb_.get())
        body->setPosition(at);
    else
        object().setPosition(at);
}

}  // namespace qf
